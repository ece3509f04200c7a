/*
 * Checks the conversion of clock ticks to microseconds, the boot clock reading, the system version
 * with its Windows threshold tests, and the language table. The threshold test installs a fake
 * version source for each case, while the kernel tests read the running machine and compare the
 * result with what the system calls report.
 */
#include "Core/Interfaces/OsUtils.h"

#include <sys/utsname.h>
#include <time.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Core/Interfaces/detail/SystemInfo.h"
#include "tests/support/ScopedSeam.h"

namespace {

using namespace Zelvan::Core;

TEST(UpTime, ConvertsTicksToMicrosecondsWithoutOverflow) {
  struct Case {
    long long counter;
    long long frequency;
    long long micros;
  };
  // Multiplying the counter by 1000000 first would overflow in several of these cases. In the
  // seventh, (2^63 - 2) * 1000000 / (2^63 - 1) lies just below 1000000, so truncation gives
  // 999999.
  const Case cases[] = {
      {0, 10000000, 0},
      {10000000000000LL, 10000000, 1000000000000LL},  // 11.6 days at 10 MHz
      {LLONG_MAX, 1000000000, LLONG_MAX / 1000},      // nanoseconds: exact to the end
      {1999999, 1000000000, 1999},                    // truncated, not rounded
      {-1999999, 1000000000, -1999},                  // toward zero
      {LLONG_MAX, LLONG_MAX, 1000000},
      {LLONG_MAX - 1, LLONG_MAX, 999999},             // the rest alone exceeds 64 bits
      {LLONG_MAX, 1, LLONG_MAX},                      // too large for the result: saturated
      {12345, 0, 0},                                  // no frequency: no time
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.micros, detail::UpTimeFrom(c.counter, c.frequency))
        << c.counter << " at " << c.frequency;
  }
}

TEST(UpTime, FollowsTheBootClock) {
  timespec boot{};
  ASSERT_EQ(0, clock_gettime(CLOCK_BOOTTIME, &boot));
  // Both readings are cut to whole microseconds, so the up time may equal either of them, and the
  // comparisons below allow equality.
  const long long before = boot.tv_sec * 1000000LL + boot.tv_nsec / 1000;
  const long long upTime = GetUpTime();
  ASSERT_EQ(0, clock_gettime(CLOCK_BOOTTIME, &boot));
  const long long after = boot.tv_sec * 1000000LL + boot.tv_nsec / 1000;
  EXPECT_LE(before, upTime);
  EXPECT_LE(upTime, after);
}

// A system of the test's choosing.
class FakeSystem : public platform::SystemVersionSource {
 public:
  FakeSystem(bool readable, int major, int minor, int patch, bool windows = true)
      : readable_(readable), numbers_{major, minor, patch}, windows_(windows) {}
  bool Read(platform::SystemVersionNumbers& version) const override {
    // On failure the output stays untouched, so the 10, 0, 0 of the unreadable case must not show
    // up in any result.
    if (readable_) version = numbers_;
    return readable_;
  }
  bool IsWindows() const override { return windows_; }

 private:
  bool readable_;
  platform::SystemVersionNumbers numbers_;
  bool windows_;
};

TEST(SystemVersion, ReadsTheSystemAndPassesTheWindowsTestsByThreshold) {
  struct Case {
    FakeSystem system;
    Version version;
    std::string separator;
    std::string text;
    std::vector<bool> tests;  // Vista, 7, 8, 8.1
  };
  // The build number is -1 in every expected version, and the text has three parts. Version 6.1.1
  // passes the tests for Vista (6.0) and 7 (6.1) but not for 8 (6.2).
  const std::vector<Case> cases = {
      {{true, 10, 0, 0}, Version(10, 0, 0, -1), ".", "10.0.0", {true, true, true, true}},
      {{true, 6, 1, 1}, Version(6, 1, 1, -1), "_", "6_1_1", {true, true, false, false}},
      {{true, 6, 2, 0}, Version(6, 2, 0, -1), ".", "6.2.0", {true, true, true, false}},
      {{true, 6, 0, 2}, Version(6, 0, 2, -1), ".", "6.0.2", {true, false, false, false}},
      {{true, 5, 1, 3}, Version(5, 1, 3, -1), ".", "5.1.3", {false, false, false, false}},
      {{false, 10, 0, 0}, Version(-1, -1, -1, -1), ".", "-1.-1.0", {false, false, false, false}},
      // A kernel's version passes no Windows test, however high.
      {{true, 6, 8, 0, false}, Version(6, 8, 0, -1), ".", "6.8.0", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One replacement per pass, so each case sees its own source. None may outlast the loop, since
    // the next test needs the real kernel's version.
    const Zelvan::Testing::ScopedSeam<platform::ReplaceSystemVersionSource> seam(c.system);
    EXPECT_EQ(c.version, GetSystemVersion());
    EXPECT_EQ(c.text, SystemVersion(c.separator));
    EXPECT_EQ(c.tests, (std::vector<bool>{detail::IsWindowsVistaOrGreater(),
                                          detail::IsWindows7OrGreater(),
                                          detail::IsWindows8OrGreater(),
                                          detail::IsWindows8Point1OrGreater()}));
  }
}

TEST(SystemVersion, IsTheRunningKernelsOnLinux) {
  utsname names{};
  ASSERT_EQ(0, uname(&names));
  const Version version = GetSystemVersion();
  const std::string text = SystemVersion(".");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: a
  // release such as 6.8.0-45-generic begins with 6.8.0.
  EXPECT_EQ(0u, std::string(names.release).rfind(text, 0)) << names.release;
  EXPECT_EQ(Util::VersionToString(version, 3, "."), text);
  EXPECT_FALSE(version.HasBuild());
  EXPECT_FALSE(IsWindowsVistaOrGreater() || IsWindows7OrGreater() || IsWindows8OrGreater() ||
               IsWindows8Point1OrGreater());
  EXPECT_EQ("linux", SystemName());
}

TEST(LanguageTable, HoldsTheFortyCodesBuiltAtLoad) {
  // Lookups use at(), which throws for an absent code, so a missing entry fails the test instead
  // of passing as a blank name.
  const auto& names = detail::s_languageNames;
  EXPECT_EQ(40u, names.size());
  EXPECT_EQ("Русский", names.at("ru_RU"));
  EXPECT_EQ("繁體中文", names.at("zh_TW"));
  EXPECT_EQ("Norwegian Bokmål", names.at("nob"));
  EXPECT_EQ("", names.at("und"));
  EXPECT_EQ("ara", names.begin()->first);  // ordered by code
}

}  // namespace
