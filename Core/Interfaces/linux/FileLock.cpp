#include "Core/Interfaces/linux/FileLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/Interfaces/linux/FileDescriptor.h"

namespace Zelvan {
namespace Core {
namespace platform {

namespace {

int OpenForLock(const std::string& path) {
  // Non-blocking open, so that a pipe in the way cannot hold the caller up.
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

int Lock(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Whether `path` still names the open file: a lock on a file that was replaced meanwhile
// protects nothing.
bool StillNamedBy(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

SharedFileLock::SharedFileLock(const std::string& path) {
  FileDescriptor file(OpenForLock(path));
  if (file.valid() && Lock(file.get(), LOCK_SH) == 0 && StillNamedBy(file.get(), path)) {
    fd_ = file.release();
  }
}

SharedFileLock::~SharedFileLock() {
  if (fd_ >= 0) close(fd_);
}

bool RemoveUnlessLocked(const std::string& path, const std::function<bool()>& remove) {
  const FileDescriptor file(OpenForLock(path));
  if (!file.valid()) return remove();
  return Lock(file.get(), LOCK_EX | LOCK_NB) == 0 && StillNamedBy(file.get(), path) && remove();
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
