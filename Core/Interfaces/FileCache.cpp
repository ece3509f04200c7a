#include "Core/Interfaces/FileCache.h"

#include <errno.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>
#include <glog/logging.h>

#include "Core/Interfaces/MD5.h"
#include "Core/Interfaces/detail/ContainsNul.h"
#include "Core/Interfaces/linux/FileLock.h"
#include "Core/Interfaces/linux/FileTimes.h"

namespace Zelvan {
namespace Core {

namespace {

namespace fs = boost::filesystem;
using platform::FileLock;
using platform::Folder;
using platform::LockResult;

// How often a step looks again when a name changed hands between looking and locking.
constexpr int kAttempts = 100;

// Keeps the cached file in place while it lives; protects nothing when the file could not be
// opened.
class FileReadLock : public ICacheReadLock {
 public:
  explicit FileReadLock(FileLock lock) : held(std::move(lock)) {}

 private:
  FileLock held;
};

[[noreturn]] void ThrowFileSystemError(const char* what, const ioPath& path, int error) {
  throw fs::filesystem_error(what, fs::path(path.utf8string()),
                             boost::system::error_code(error, boost::system::system_category()));
}

// A key's part is one plain folder name, so that no key reaches outside the cache folder.
bool IsPlainFolderName(const std::string& part) {
  return part != "." && part != ".." && part.find('/') == std::string::npos &&
         !detail::ContainsNul(part);
}

// The folder names of the key's record below the cache folder; false for a key whose parts
// would lead out of it. Throws std::out_of_range for a key shorter than 4 characters.
bool RecordFolderNames(const std::string& key, std::vector<std::string>& names) {
  const std::string rest = key.substr(4);
  const std::string second = key.substr(2, 2);
  const std::string first = key.substr(0, 2);
  if (!IsPlainFolderName(first) || !IsPlainFolderName(second) || !IsPlainFolderName(rest)) {
    return false;
  }
  names = {first, second};
  if (!rest.empty()) names.push_back(rest);
  return true;
}

// The path of the record folder that RecordFolderNames gave `names` for.
ioPath RecordFolderPath(const ioPath& root, const std::vector<std::string>& names) {
  ioPath path = root;
  for (const std::string& name : names) path /= ioPath(name);
  return path;
}

// The names that lead from `root` down to `path`, when the path's text lies below the root's.
bool NamesBelow(const ioPath& root, const ioPath& path, std::vector<std::string>& names) {
  const auto elements = [](const ioPath& of) {
    std::vector<std::string> kept;
    for (const fs::path& element : fs::path(of.utf8string())) {
      if (element != ".") kept.push_back(element.string());
    }
    return kept;
  };
  const std::vector<std::string> above = elements(root);
  std::vector<std::string> all = elements(path);
  if (all.size() <= above.size() || !std::equal(above.begin(), above.end(), all.begin())) {
    return false;
  }
  names.assign(all.begin() + static_cast<std::ptrdiff_t>(above.size()), all.end());
  for (const std::string& name : names) {
    if (name == ".." || name.find('/') != std::string::npos) return false;
  }
  return true;
}

// Opens the folder `names` leads to below `root` without following a link on the way, making
// missing folders when `create` is set; false when it is absent or a link is in the way. Throws
// filesystem_error for a folder that cannot be opened or made.
bool OpenBelow(const ioPath& root, const std::vector<std::string>& names, bool create,
               Folder& folder) {
  int error = folder.Open(root.utf8string());
  if (error == ENOENT && create) {
    ioPath::create_directories(root);
    error = folder.Open(root.utf8string());
  }
  if (!create && (error == ENOENT || error == ENOTDIR)) return false;
  if (error != 0) ThrowFileSystemError("Cannot open the cache folder", root, error);
  Folder below;
  error = below.OpenBelow(folder, names, create);
  if (error == ELOOP) return false;
  if (!create && (error == ENOENT || error == ENOTDIR)) return false;
  if (error != 0) {
    ioPath reached = root;
    for (const std::string& name : names) reached /= ioPath(fs::path(name));
    ThrowFileSystemError("Cannot open the cache folder", reached, error);
  }
  folder = std::move(below);
  return true;
}

// The names of the folder's regular files, in listing order; throws when it cannot be listed.
std::vector<std::string> RegularFiles(const Folder& folder, const ioPath& path, std::size_t most) {
  std::vector<std::string> names;
  if (const int error = folder.ListRegularFiles(names, most)) {
    ThrowFileSystemError("Cannot list the cache folder", path, error);
  }
  return names;
}

// Takes the lock, looking again while the name changes hands.
LockResult TakeLock(FileLock& lock, const Folder& folder, const std::string& name,
                    FileLock::Kind kind) {
  LockResult result = LockResult::kChanged;
  for (int attempt = 0; attempt < kAttempts && result == LockResult::kChanged; ++attempt) {
    result = lock.Take(folder, name, kind);
  }
  return result;
}

// Removes the regular file `name` unless someone holds a lock on it. The name is unlinked while
// the exclusive lock is held, so no reader can have locked what it names meanwhile.
bool RemoveUnlessLocked(const Folder& folder, const std::string& name) {
  FileLock lock;
  return TakeLock(lock, folder, name, FileLock::Kind::kExclusive) == LockResult::kHeld &&
         platform::Unlink(folder, name) == 0;
}

// Moves the locked file `name` from `from` into `to` under the same name. A file that took the
// name meanwhile is replaced only under its exclusive lock.
bool MoveIn(const Folder& from, const std::string& name, const Folder& to) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int error = platform::Rename(from, name, to, name, false);
    if (error != EEXIST) return error == 0;
    FileLock there;
    switch (there.Take(to, name, FileLock::Kind::kExclusive)) {
      case LockResult::kHeld:
        return platform::Rename(from, name, to, name, true) == 0;
      case LockResult::kChanged:
      case LockResult::kMissing:
        continue;
      default:
        return false;
    }
  }
  return false;
}

// Sets both times of the locked file and reads them back: a file system that cannot hold the
// time keeps another one silently. On failure the file keeps its own times.
bool Stamp(const FileLock& file, long long time) {
  platform::FileTimes own;
  if (!platform::ReadFileTimes(file.Descriptor(), own)) return false;
  if (!platform::WriteFileTimes(file.Descriptor(), platform::FileTimes::At(time))) return false;
  platform::FileTimes kept;
  if (platform::ReadFileTimes(file.Descriptor(), kept) && kept.modificationSeconds == time &&
      kept.modificationNanoseconds == 0) {
    return true;
  }
  platform::WriteFileTimes(file.Descriptor(), own);
  return false;
}

}  // namespace

ICacheReadLock::ICacheReadLock() = default;
ICacheReadLock::ICacheReadLock(const ICacheReadLock&) = default;
ICacheReadLock& ICacheReadLock::operator=(const ICacheReadLock&) = default;
ICacheReadLock::~ICacheReadLock() = default;

FileCache::CacheRecord::CacheRecord() = default;
FileCache::CacheRecord::CacheRecord(const CacheRecord&) = default;
FileCache::CacheRecord::CacheRecord(CacheRecord&&) = default;
FileCache::CacheRecord& FileCache::CacheRecord::operator=(const CacheRecord&) = default;
FileCache::CacheRecord& FileCache::CacheRecord::operator=(CacheRecord&&) = default;
FileCache::CacheRecord::~CacheRecord() = default;

FileCache::FileCache(const ioPath& directory, unsigned long long sizeLimit)
    : directory(directory) {
  if (!ioPath::exists(this->directory)) ioPath::create_directories(this->directory);
  CleanupFiles(sizeLimit);
}

FileCache::FileCache(const FileCache&) = default;
FileCache::FileCache(FileCache&& other) : directory(other.directory) {}
FileCache::~FileCache() = default;

std::string FileCache::MakeCacheKey(const std::string& text) { return MD5(text).hexdigest(); }

FileCache::CacheRecord FileCache::FindRecord(const std::string& key) const {
  CacheRecord record;
  record.key = key;
  std::vector<std::string> names;
  if (!RecordFolderNames(key, names)) return record;
  const ioPath folderPath = RecordFolderPath(directory, names);
  Folder folder;
  if (!OpenBelow(directory, names, false, folder)) return record;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::vector<std::string> files = RegularFiles(folder, folderPath, 1);
    if (files.empty()) return record;
    const std::string& name = files.front();
    FileLock lock;
    const LockResult result = lock.Take(folder, name, FileLock::Kind::kShared);
    if (result != LockResult::kHeld && result != LockResult::kUnopenable) continue;
    record.path = folderPath / ioPath(fs::path(name));
    record.time = result == LockResult::kHeld ? lock.ModificationTime()
                                              : folder.ModificationTime(name);
    record.lock = std::make_shared<FileReadLock>(std::move(lock));
    return record;
  }
  return record;
}

bool FileCache::PutRecord(const std::string& key, const ioPath& file, long long time) const {
  if (time == 0) return false;
  if (!file.exists()) return false;
  std::vector<std::string> names;
  if (!RecordFolderNames(key, names)) return false;
  const ioPath folderPath = RecordFolderPath(directory, names);
  Folder folder;
  if (!OpenBelow(directory, names, true, folder)) return false;
  const ioPath parent = file.parent_path();
  Folder from;
  if (from.Open(parent.empty() ? "." : parent.utf8string()) != 0) return false;
  const std::string name = file.filename().utf8string();

  // The source is held exclusively while it moves, as it may be another record's file. The
  // record's own file, put again, stays where it is: a shared hold suffices to stamp it.
  FileLock source;
  LockResult held = TakeLock(source, from, name, FileLock::Kind::kExclusive);
  const bool busy = held == LockResult::kBusy;
  if (busy) held = TakeLock(source, from, name, FileLock::Kind::kShared);
  if (held != LockResult::kHeld) return false;
  const bool inPlace = source.IsNamedBy(folder, name);
  if (busy && !inPlace) return false;

  for (const std::string& old : RegularFiles(folder, folderPath, SIZE_MAX)) {
    if (!source.IsNamedBy(folder, old) && !RemoveUnlessLocked(folder, old)) return false;
  }
  if (!inPlace && !MoveIn(from, name, folder)) return false;
  return Stamp(source, time);
}

bool FileCache::RemoveRecord(const CacheRecord& record) const { return !RemoveFile(record.path); }

// Only a regular file below the cache folder, reached without following a link, that nobody
// holds a lock on.
bool FileCache::RemoveFile(const ioPath& path) const {
  std::vector<std::string> names;
  if (!NamesBelow(directory, path, names)) return false;
  const std::string name = names.back();
  names.pop_back();
  Folder folder;
  try {
    if (!OpenBelow(directory, names, false, folder)) return false;
  } catch (const fs::filesystem_error&) {
    return false;
  }
  return RemoveUnlessLocked(folder, name);
}

void FileCache::CleanupFiles(unsigned long long sizeLimit) {
  unsigned long long total = 0;
  std::vector<ioPath> files;
  const boost::filesystem::recursive_directory_iterator end;
  for (auto it = directory.recursive_iterator(); it != end; ++it) {
    if (it->symlink_status().type() != fs::regular_file) continue;
    files.emplace_back(it->path());
    total += files.back().file_size();
  }
  if (total <= sizeLimit) return;
  for (const ioPath& file : files) {
    if (!RemoveFile(file)) LOG(WARNING) << "Failed to remove: " << file.utf8string();
  }
}

}  // namespace Core
}  // namespace Zelvan
