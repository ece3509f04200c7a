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

/// Where the system's version comes from; tests hand a fake to the functions beneath the caches.
class SystemVersionSource {
 public:
  virtual ~SystemVersionSource();

  /// The running system's version; false when it cannot be read.
  virtual bool Read(SystemVersionNumbers& version) const = 0;
  /// Whether the running system is Windows, the only family whose version the Windows tests
  /// accept.
  virtual bool IsWindows() const = 0;
};

/// The running kernel, as uname() reports it.
const SystemVersionSource& RunningSystem();

/// A monotonic counter that includes time spent suspended: nanoseconds since boot.
long long PerformanceCounter();
/// Ticks of PerformanceCounter() per second; known here so that the conversion can fold it.
inline long long PerformanceFrequency() { return 1000000000LL; }

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
