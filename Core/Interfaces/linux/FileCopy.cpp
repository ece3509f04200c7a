#include "Core/Interfaces/linux/FileCopy.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "Core/Interfaces/linux/FileDescriptor.h"

namespace Zelvan {
namespace Core {
namespace platform {

namespace {

const size_t kChunkBytes = 1 << 20;
const mode_t kPermissionBits = 0777;
const int kNameAttempts = 16;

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

int Report(CopyProgressRoutine routine, unsigned long long size, unsigned long long transferred,
           void* context) {
  return routine != nullptr ? routine(size, transferred, context) : kCopyContinue;
}

// The errno of a failed copy, kCopyAborted when the routine stopped it, or 0.
int CopyContents(int in, int out, unsigned long long size, CopyProgressRoutine routine,
                 void* context) {
  unsigned long long transferred = 0;
  if (Report(routine, size, transferred, context) == kCopyCancel) return kCopyAborted;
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
    if (Report(routine, size, transferred, context) == kCopyCancel) return kCopyAborted;
  }
}

// Opening an existing destination for writing asks what overwriting it in place would: that it
// may be written, that it is a regular file, that it is not the source. A link is followed, so
// that the file it names is replaced and the link stays.
int FindDestination(const std::string& to, const struct stat& source, std::string* destination) {
  *destination = to;
  const FileDescriptor existing(open(to.c_str(), O_WRONLY | kNonBlockingOpenFlags));
  if (!existing.IsValid()) return errno == ENOENT ? 0 : errno;
  struct stat status {};
  if (fstat(existing.Get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EINVAL;  // not ours to replace
  if (status.st_dev == source.st_dev && status.st_ino == source.st_ino) return EINVAL;
  struct stat link {};
  if (lstat(to.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, decltype(&free)> target(realpath(to.c_str(), nullptr), free);
    if (!target) return errno;
    *destination = target.get();
  }
  return 0;
}

// A name beside `path` that this process has not used before.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned long> s_count{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char name[80];
  std::snprintf(name, sizeof(name), ".zelvan-copy-%ld-%lu-%lx", static_cast<long>(getpid()),
                s_count.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
  return folder + name;
}

// Creates the file that the copy is written to, beside the destination, with the source's
// permission bits less the process's umask, as a plain copy makes a new file.
int CreateTemporary(const std::string& destination, mode_t mode, std::string* temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *temporary = TemporaryName(destination);
    const int fd =
        open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | kNonBlockingOpenFlags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Copies and closes `out`: the error of either, or 0.
int WriteAndClose(int in, FileDescriptor* out, unsigned long long size,
                  CopyProgressRoutine routine, void* context) {
  const int error = CopyContents(in, out->Get(), size, routine, context);
  const int closeError = out->Close();
  return error != 0 ? error : closeError;
}

// Removes the file at `path` unless another has taken its place meanwhile.
void RemoveIfSame(const std::string& path, const struct stat& own) {
  struct stat now {};
  if (lstat(path.c_str(), &now) == 0 && now.st_dev == own.st_dev && now.st_ino == own.st_ino) {
    unlink(path.c_str());
  }
}

}  // namespace

int CopyFileWithProgress(const std::string& from, const std::string& to,
                         CopyProgressRoutine routine, void* context) {
  const FileDescriptor in(OpenReadOnlyNonBlocking(from));
  if (!in.IsValid()) return errno;
  struct stat source {};
  if (fstat(in.Get(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return EISDIR;
  if (!S_ISREG(source.st_mode)) return EINVAL;
  if (to.empty()) return ENOENT;
  if (to.back() == '/') return EISDIR;
  const mode_t mode = source.st_mode & kPermissionBits;
  const auto size = static_cast<unsigned long long>(source.st_size);

  // Where nothing was, the copy is written in place: removing it on failure restores that.
  FileDescriptor created(
      open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | kNonBlockingOpenFlags, mode));
  if (created.IsValid()) {
    struct stat own {};
    fstat(created.Get(), &own);
    const int error = WriteAndClose(in.Get(), &created, size, routine, context);
    if (error != 0) RemoveIfSame(to, own);
    return error;
  }
  if (errno != EEXIST) return errno;

  // Over an existing file, the copy is written under a name of its own and renamed over it only
  // once whole, so that a failure leaves the file as it was.
  std::string destination;
  if (const int error = FindDestination(to, source, &destination)) return error;
  std::string temporary;
  FileDescriptor out(CreateTemporary(destination, mode, &temporary));
  if (!out.IsValid()) return errno;
  int error = WriteAndClose(in.Get(), &out, size, routine, context);
  if (error == 0 && rename(temporary.c_str(), destination.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}

bool MeasureFileSize(const std::string& path, unsigned long long* size) {
  FileDescriptor file(OpenReadOnlyNonBlocking(path));
  if (!file.IsValid()) return false;
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  const off_t end = lseek(file.Get(), 0, SEEK_END);
  if (end < 0) return false;
  *size = static_cast<unsigned long long>(end);
  return true;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
