#include "Core/Interfaces/linux/FileCopy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "Core/Interfaces/linux/FileDescriptor.h"

namespace Zelvan {
namespace Core {
namespace platform {

namespace {

const size_t kChunkBytes = 1 << 20;

// Non-blocking opens, so that a pipe in the way fails instead of waiting for a peer.
int OpenSource(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

bool CanFallBack(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EPERM;
}

ssize_t ReadWriteChunk(int in, int out, std::vector<char>* buffer) {
  buffer->resize(kChunkBytes);
  const ssize_t got = read(in, buffer->data(), buffer->size());
  if (got <= 0) return got;
  for (ssize_t written = 0; written < got;) {
    const ssize_t n = write(out, buffer->data() + written, got - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    written += n;
  }
  return got;
}

// The errno of a failed copy, kCopyAborted when the routine stopped it, or 0.
int CopyContents(int in, int out, unsigned long long size, CopyProgressRoutine routine,
                 void* context) {
  unsigned long long transferred = 0;
  if (routine(size, transferred, context) == kCopyCancel) return kCopyAborted;
  bool inKernel = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t n;
    if (inKernel) {
      n = copy_file_range(in, nullptr, out, nullptr, kChunkBytes, 0);
      if (n < 0 && CanFallBack(errno)) {
        inKernel = false;
        continue;
      }
    } else {
      n = ReadWriteChunk(in, out, &buffer);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    transferred += static_cast<unsigned long long>(n);
    if (routine(size, transferred, context) == kCopyCancel) return kCopyAborted;
  }
}

}  // namespace

int CopyFileWithProgress(const std::string& from, const std::string& to,
                         CopyProgressRoutine routine, void* context) {
  FileDescriptor in(OpenSource(from));
  if (!in.valid()) return errno;
  struct stat source {};
  if (fstat(in.get(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return EISDIR;
  if (!S_ISREG(source.st_mode)) return EINVAL;
  // Opening the source itself as the destination would truncate it.
  struct stat existing {};
  if (stat(to.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    return EINVAL;
  }
  FileDescriptor out(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          source.st_mode & 0777));
  if (!out.valid()) return errno;
  struct stat destination {};
  if (fstat(out.get(), &destination) != 0) return errno;
  if (!S_ISREG(destination.st_mode)) return EINVAL;  // not ours to remove

  int error = CopyContents(in.get(), out.get(), static_cast<unsigned long long>(source.st_size),
                           routine, context);
  const int closeError = out.Close();
  if (error == 0) error = closeError;
  if (error != 0) unlink(to.c_str());
  return error;
}

bool MeasureFileSize(const std::string& path, unsigned long long* size) {
  FileDescriptor file(OpenSource(path));
  if (!file.valid()) return false;
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  const off_t end = lseek(file.get(), 0, SEEK_END);
  if (end < 0) return false;
  *size = static_cast<unsigned long long>(end);
  return true;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
