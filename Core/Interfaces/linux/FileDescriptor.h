#pragma once

// An open file descriptor, closed when its owner goes.

#include <errno.h>
#include <unistd.h>

namespace Zelvan {
namespace Core {
namespace platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Hands the descriptor over; the object then closes nothing.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Closes now, so that a failure to write back is seen: the errno, or 0.
  int Close() {
    const int result = close(release());
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
