/*
 * Reads the running kernel's version out of the release text that uname() gives, and the time
 * since boot from a system clock. Callers reach the version through a replaceable source held in
 * one slot, which falls back to the kernel when nothing else is in place; the counter bypasses
 * that slot.
 */
#include "Core/Interfaces/linux/SystemInfo.h"

#include <sys/utsname.h>
#include <time.h>

#include <cctype>
#include <climits>

#include "Core/Interfaces/detail/Seam.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

// Reads the decimal number at `text`, moving past it; false when none or too large.
bool ReadNumber(const char*& text, int& number) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*text))) {
    value = value * 10 + (*text++ - '0');
    // Checked after each digit, so value stays far below the long long limit however long the
    // digit run; 2147483648 is refused at its tenth digit.
    if (value > INT_MAX) return false;
  }
  number = static_cast<int>(value);
  return true;
}

// A kernel release reads "major.minor[.patch]" followed by anything ("6.1.0-18-amd64").
bool ParseRelease(const char* release, SystemVersionNumbers& version) {
  // Filled locally so that a failed parse leaves the caller's version untouched; "6.1.0-18-amd64"
  // gives 6, 1, 0 and stops at the dash.
  SystemVersionNumbers parsed;
  if (!ReadNumber(release, parsed.major) || *release++ != '.' ||
      !ReadNumber(release, parsed.minor)) {
    return false;
  }
  if (*release == '.') {
    ++release;
    ReadNumber(release, parsed.patch);  // a release without one has patch level 0
  }
  version = parsed;
  return true;
}

class RunningKernel final : public SystemVersionSource {
 public:
  bool Read(SystemVersionNumbers& version) const override {
    utsname names{};
    return uname(&names) == 0 && ParseRelease(names.release, version);
  }
  bool IsWindows() const override { return false; }
};

const SystemVersionSource& RunningSystem() {
  static const RunningKernel kernel;
  return kernel;
}

detail::SeamSlot<const SystemVersionSource, RunningSystem> s_systemVersionSource;

}  // namespace

SystemVersionSource::~SystemVersionSource() = default;

const SystemVersionSource& CurrentSystemVersionSource() {
  return s_systemVersionSource.Current();
}

const SystemVersionSource* ReplaceSystemVersionSource(const SystemVersionSource* replacement) {
  return s_systemVersionSource.Replace(replacement);
}

long long PerformanceCounter() {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
