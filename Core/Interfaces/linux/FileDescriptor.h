#pragma once

// File descriptors: the owner that closes one when it goes, and the opens that the platform
// pieces share.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// Open flags for files that something else may have put in the way: non-blocking, so that a
/// pipe fails instead of waiting for a peer, and never the process's controlling terminal.
constexpr int kNonBlockingOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

/// Opens `path` for reading with kNonBlockingOpenFlags and `extraFlags`, a relative path from
/// the open folder `folder`; the descriptor, or -1 with errno set.
inline int OpenReadOnlyNonBlocking(int folder, const std::string& path, int extraFlags) {
  return openat(folder, path.c_str(), O_RDONLY | kNonBlockingOpenFlags | extraFlags);
}

/// Opens `path` for reading with kNonBlockingOpenFlags; the descriptor, or -1 with errno set.
inline int OpenReadOnlyNonBlocking(const std::string& path) {
  return OpenReadOnlyNonBlocking(AT_FDCWD, path, 0);
}

/// Owns an open descriptor, or -1 for none, and closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : descriptor(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~FileDescriptor() {
    if (descriptor >= 0) close(descriptor);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return descriptor; }
  bool IsValid() const { return descriptor >= 0; }
  /// Hands the descriptor over; the object then closes nothing.
  int Release() {
    const int fd = descriptor;
    descriptor = -1;
    return fd;
  }
  /// Closes what it holds and takes `fd` in its place.
  void Reset(int fd) {
    if (descriptor >= 0) close(descriptor);
    descriptor = fd;
  }
  /// Closes now, so that a failure to write back is seen: the errno, or 0.
  int Close() {
    const int result = close(Release());
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor = -1;
};

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
