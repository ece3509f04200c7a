#pragma once

// Advisory locks on files, seen by every process: a cached file that a reader holds is kept in
// place because the cache removes only files that nobody holds.

#include <functional>
#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// A shared lock on a file, held while the object lives.
class SharedFileLock {
 public:
  /// Opens the file and waits for a shared lock. Holds nothing when the file cannot be opened,
  /// or when it was replaced or removed before the lock was had.
  explicit SharedFileLock(const std::string& path);
  ~SharedFileLock();
  SharedFileLock(const SharedFileLock&) = delete;
  SharedFileLock& operator=(const SharedFileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// Calls `remove` while holding an exclusive lock on the file, and returns its answer; false
/// without calling it when someone else holds a lock on the file. A file that cannot be opened
/// cannot be locked: `remove` then answers alone.
bool RemoveUnlessLocked(const std::string& path, const std::function<bool()>& remove);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
