/*
 * Reaches folders through open descriptors and takes flock locks on the regular files in them,
 * looking each name up relative to a folder already open. Open gets a root by path and OpenBelow
 * goes down from it; FileLock::Take, Unlink and Rename then work on a name in such a folder. A
 * lock belongs to the file that was opened and not to its name, so Take compares device and inode
 * with the name once it has the lock, and IsNamedBy can repeat that test later.
 */
#include "Core/Interfaces/linux/FileLock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "Core/Interfaces/linux/FileDescriptor.h"

namespace Zelvan {
namespace Core {
namespace platform {

namespace {

// A shared lock can sleep in flock, and a signal handler may cut that short with EINTR; the call
// is then made again. After another failure errno is still set for the caller.
int Retried(int (*call)(int, int), int fd, int operation) {
  int result;
  do {
    result = call(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The entry itself, a symbolic link not followed.
bool StatusOf(int folder, const std::string& name, struct stat& status) {
  return fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// A failed lookup counts as no link and overwrites errno, so save errno before calling.
bool IsLink(int folder, const std::string& name) {
  struct stat status {};
  return StatusOf(folder, name, status) && S_ISLNK(status.st_mode);
}

}  // namespace

int Folder::Open(const std::string& path) {
  descriptor.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return descriptor.IsValid() ? 0 : errno;
}

int Folder::OpenChild(const Folder& parent, const std::string& name, bool create) {
  // O_NOFOLLOW guards only the last part of a path, hence one name per call.
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  descriptor.Reset(openat(parent.descriptor.Get(), name.c_str(), flags));
  if (!descriptor.IsValid() && errno == ENOENT && create) {
    // EEXIST means that someone else made the folder since the first open; the second open takes
    // theirs.
    if (mkdirat(parent.descriptor.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    descriptor.Reset(openat(parent.descriptor.Get(), name.c_str(), flags));
  }
  if (descriptor.IsValid()) return 0;
  const int error = errno;
  // With O_DIRECTORY a link answers ENOTDIR, like a file.
  return (error == ENOTDIR || error == ELOOP) && IsLink(parent.descriptor.Get(), name) ? ELOOP
                                                                                       : error;
}

int Folder::OpenBelow(const Folder& parent, const std::vector<std::string>& names, bool create) {
  descriptor.Reset(-1);
  // Names a and b give "./a/b"; no names give ".", the parent itself.
  std::string below = ".";
  for (const std::string& name : names) below += "/" + name;
  // One call when the kernel can refuse links on the whole way itself.
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const long fd = syscall(SYS_openat2, parent.descriptor.Get(), below.c_str(), &how, sizeof(how));
  if (fd >= 0) {
    descriptor.Reset(static_cast<int>(fd));
    return 0;
  }
  const int error = errno;
  // These answers are final. Others, such as ENOSYS, or ENOENT when folders may be made, go on to
  // the walk below.
  if (error == ELOOP || error == ENOTDIR || error == EACCES || error == EXDEV ||
      (error == ENOENT && !create)) {
    return error;
  }
  // Folders to make, or no such call: one folder at a time.
  Folder reached;
  const Folder* at = &parent;
  for (const std::string& name : names) {
    Folder child;
    if (const int failed = child.OpenChild(*at, name, create)) return failed;
    // The move closes the folder above, which is no longer needed once the child is open; `at`
    // then points to `reached` in every later round.
    reached = std::move(child);
    at = &reached;
  }
  if (at == &parent) {
    // With no names nothing was opened, so the parent's descriptor is duplicated and each object
    // closes its own.
    descriptor.Reset(fcntl(parent.descriptor.Get(), F_DUPFD_CLOEXEC, 0));
  } else {
    descriptor = std::move(reached.descriptor);
  }
  return descriptor.IsValid() ? 0 : errno;
}

int Folder::ListRegularFiles(std::vector<std::string>& names, std::size_t most) const {
  // The read position stays where an earlier listing ended; without the rewind a second listing
  // would come out short or empty.
  if (lseek(descriptor.Get(), 0, SEEK_SET) < 0) return errno;
  alignas(dirent64) char buffer[8192];
  std::size_t found = 0;
  while (found < most) {
    const ssize_t length = getdents64(descriptor.Get(), buffer, sizeof(buffer));
    if (length < 0) return errno;
    if (length == 0) break;
    for (ssize_t offset = 0; offset < length && found < most;) {
      const dirent64* const entry = reinterpret_cast<const dirent64*>(buffer + offset);
      // Records vary in length, so each one tells where the next begins.
      offset += entry->d_reclen;
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool regular = entry->d_type == DT_REG;
      // Some file systems do not tell the type in the listing; the entry itself is then asked.
      if (entry->d_type == DT_UNKNOWN) {
        struct stat status {};
        regular = StatusOf(descriptor.Get(), name, status) && S_ISREG(status.st_mode);
      }
      if (!regular) continue;
      names.push_back(name);
      ++found;
    }
  }
  return 0;
}

long long Folder::ModificationTime(const std::string& name) const {
  struct stat status {};
  return StatusOf(descriptor.Get(), name, status) && S_ISREG(status.st_mode) ? status.st_mtime : 0;
}

LockResult FileLock::Take(const Folder& folder, const std::string& name, Kind kind) {
  // An earlier lock goes first: flock sets separate opens against each other even within one
  // process, so an exclusive retake of the same file would find itself busy.
  file.Reset(-1);
  // Non-blocking open, so that a pipe under the name cannot hold the caller up.
  FileDescriptor opened(OpenReadOnlyNonBlocking(folder.descriptor.Get(), name, O_NOFOLLOW));
  if (!opened.IsValid()) {
    if (errno == ENOENT) return LockResult::kMissing;
    return errno == ELOOP ? LockResult::kNotRegular : LockResult::kUnopenable;
  }
  const int operation = kind == Kind::kShared ? LOCK_SH : LOCK_EX | LOCK_NB;
  if (Retried(flock, opened.Get(), operation) != 0) {
    return errno == EWOULDBLOCK ? LockResult::kBusy : LockResult::kUnopenable;
  }
  struct stat status {};
  if (fstat(opened.Get(), &status) != 0) return LockResult::kUnopenable;
  if (!S_ISREG(status.st_mode)) return LockResult::kNotRegular;
  device = status.st_dev;
  inode = status.st_ino;
  modified = status.st_mtime;
  file = std::move(opened);
  // IsNamedBy reads the fields just set, so they come first. If the name passed from inode 10 to
  // inode 11 during the wait, the lock is on 10 and the answer is kChanged.
  if (IsNamedBy(folder, name)) return LockResult::kHeld;
  file.Reset(-1);
  return LockResult::kChanged;
}

// Inode numbers are unique only within a device, so both must match; the open descriptor keeps the
// number from being reused meanwhile.
bool FileLock::IsNamedBy(const Folder& folder, const std::string& name) const {
  struct stat named {};
  return file.IsValid() && StatusOf(folder.descriptor.Get(), name, named) &&
         named.st_dev == device && named.st_ino == inode;
}

int Unlink(const Folder& folder, const std::string& name) {
  return unlinkat(folder.descriptor.Get(), name.c_str(), 0) == 0 ? 0 : errno;
}

int Rename(const Folder& from, const std::string& fromName, const Folder& to,
           const std::string& toName, bool replace) {
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(from.descriptor.Get(), fromName.c_str(), to.descriptor.Get(), toName.c_str(),
                flags) == 0)
    return 0;
  if (replace || (errno != EINVAL && errno != ENOSYS)) return errno;
  // A file system without the flag: a new link fails rather than replace, then the old goes.
  if (linkat(from.descriptor.Get(), fromName.c_str(), to.descriptor.Get(), toName.c_str(), 0) != 0)
    return errno;
  // Until this succeeds the file has both names; if it fails, the new one is taken away again.
  if (unlinkat(from.descriptor.Get(), fromName.c_str(), 0) == 0) return 0;
  // Saved first, as the undo may change errno.
  const int error = errno;
  unlinkat(to.descriptor.Get(), toName.c_str(), 0);
  return error;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
