#pragma once

// Folders opened below a root without following symbolic links, and advisory locks (flock) on
// the regular files in them, seen by every process. The rules that make the locks keep files in
// place are the cache's; these are the calls they are made of.

#include <cstddef>
#include <string>
#include <vector>

#include "Core/Interfaces/linux/FileDescriptor.h"

namespace Zelvan {
namespace Core {
namespace platform {

class FileLock;

/// An open folder, closed when the object goes. Names looked up in it are not followed when
/// they are symbolic links.
class Folder {
 public:
  /// Opens the folder at `path`, following links on the way: 0 or the errno.
  int Open(const std::string& path);
  /// Opens the folder that `names` lead to from `parent`, one folder name each, first making
  /// missing ones when `create` is set: 0, ELOOP when one of them is a symbolic link, or another
  /// errno (ENOENT, ENOTDIR, ...).
  int OpenBelow(const Folder& parent, const std::vector<std::string>& names, bool create);
  /// Appends the names of the folder's regular files, in the order the file system lists them,
  /// at most `most` of them: 0 or the errno.
  int ListRegularFiles(std::vector<std::string>& names, std::size_t most) const;
  /// The modification time of the regular file `name`, in seconds since 1970; 0 when unknown.
  long long ModificationTime(const std::string& name) const;

 private:
  friend class FileLock;
  int OpenChild(const Folder& parent, const std::string& name, bool create);
  friend int Rename(const Folder&, const std::string&, const Folder&, const std::string&, bool);
  friend int Unlink(const Folder&, const std::string&);
  FileDescriptor descriptor;
};

enum class LockResult {
  kHeld,        ///< locked, and the name still names the locked file
  kBusy,        ///< another holder's lock excludes this one
  kChanged,     ///< the name was given to another file or removed meanwhile
  kMissing,     ///< nothing has the name
  kNotRegular,  ///< the name is a symbolic link, a folder or another kind of file
  kUnopenable,  ///< the file cannot be opened or locked
};

/// A lock on one regular file, held while the object lives.
class FileLock {
 public:
  enum class Kind {
    kShared,     ///< waits while an exclusive lock is held
    kExclusive,  ///< does not wait: busy while any other lock is held
  };

  /// Opens `name` in `folder` without following a link, locks it, then checks that the name
  /// still names the locked file. Holds the lock only when the answer is kHeld.
  LockResult Take(const Folder& folder, const std::string& name, Kind kind);
  /// Whether `name` in `folder` names the locked file.
  bool IsNamedBy(const Folder& folder, const std::string& name) const;
  /// The locked file's modification time in seconds since 1970, as it was when locked.
  long long ModificationTime() const { return modified; }
  /// The open file, for calls on it; -1 when nothing is held.
  int Descriptor() const { return file.Get(); }

 private:
  FileDescriptor file;
  unsigned long long device = 0, inode = 0;
  long long modified = 0;
};

/// Removes the file `name` from `folder`: 0 or the errno.
int Unlink(const Folder& folder, const std::string& name);

/// Moves `fromName` in `from` to `toName` in `to`. Without `replace` it fails with EEXIST rather
/// than take the place of anything: 0 or the errno.
int Rename(const Folder& from, const std::string& fromName, const Folder& to,
           const std::string& toName, bool replace);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
