#pragma once

// The platform half of the system information: the running system's version and the counter
// that uptime is read from.

namespace Zelvan {
namespace Core {
namespace platform {

/// A system version as the system reports it.
struct SystemVersionNumbers {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

/// Where the system's version comes from; tests put a fake in place of the running system and
/// call the functions beneath the caches.
class SystemVersionSource {
 public:
  virtual ~SystemVersionSource();

  /// The running system's version; false when it cannot be read.
  virtual bool Read(SystemVersionNumbers& version) const = 0;
  /// Whether the running system is Windows, the only family whose version the Windows tests
  /// accept.
  virtual bool IsWindows() const = 0;
};

/// The source in use: the running kernel, as uname() reports it, unless a test replaced it.
const SystemVersionSource& CurrentSystemVersionSource();
/// Puts `replacement` in use (null: the running kernel); returns the source that was in use,
/// the running kernel when none was replaced, never null.
const SystemVersionSource* ReplaceSystemVersionSource(const SystemVersionSource* replacement);

/// A monotonic counter that includes time spent suspended: nanoseconds since boot.
long long PerformanceCounter();
/// Ticks of PerformanceCounter() per second; known here so that the conversion can fold it.
inline long long PerformanceFrequency() { return 1000000000LL; }

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
