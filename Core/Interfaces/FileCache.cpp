#include "Core/Interfaces/FileCache.h"

#include <algorithm>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <glog/logging.h>

#include "Core/Interfaces/FileUtils.h"
#include "Core/Interfaces/MD5.h"
#include "Core/Interfaces/linux/FileLock.h"
#include "Core/Interfaces/linux/FileTimes.h"

namespace Zelvan {
namespace Core {

namespace {

// Keeps the cached file in place while it lives; protects nothing when the file could not be
// opened.
class FileReadLock : public ICacheReadLock {
 public:
  explicit FileReadLock(const ioPath& path) : lock_(path.utf8string()) {}

 private:
  platform::SharedFileLock lock_;
};

// A key's part is one plain folder name, so that no key reaches outside the cache folder.
bool IsPlainFolderName(const std::string& part) {
  return part != "." && part != ".." && part.find('/') == std::string::npos &&
         part.find('\0') == std::string::npos;
}

bool IsRegularFile(const boost::filesystem::directory_entry& entry) {
  return ioPath(entry.path()).is_regular_file();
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
  const ioPath folder = GetCachedPath(key, false);
  if (!folder.empty() && folder.exists()) {
    const boost::filesystem::directory_iterator end;
    const auto found = std::find_if(folder.iterator(), end, IsRegularFile);
    if (found != end) record.path = ioPath(found->path());
  }
  if (!record.path.empty() && record.path.exists()) {
    record.lock = std::make_shared<FileReadLock>(record.path);
  }
  record.time = record.path.last_write_time();
  return record;
}

bool FileCache::PutRecord(const std::string& key, const ioPath& file, long long time) const {
  if (time == 0) return false;
  if (!file.exists()) return false;
  const ioPath folder = GetCachedPath(key, true);
  if (folder.empty()) return false;
  const boost::filesystem::directory_iterator end;
  for (auto it = folder.iterator(); it != end; ++it) {
    // Putting a record's own file again must not remove it first.
    boost::system::error_code error;
    if (!IsRegularFile(*it) || boost::filesystem::equivalent(it->path(), file.utf8string(), error)) {
      continue;
    }
    if (!RemoveFile(ioPath(it->path()))) return false;
  }
  const ioPath target = folder / file.filename();
  if (!file.rename(target)) return false;
  return platform::SetFileTimes(target.utf8string(), time);
}

bool FileCache::RemoveRecord(const CacheRecord& record) const { return !RemoveFile(record.path); }

// An empty path for a key whose parts would lead out of the cache folder.
ioPath FileCache::GetCachedPath(const std::string& key, bool create) const {
  const std::string rest = key.substr(4);
  const std::string second = key.substr(2, 2);
  const std::string first = key.substr(0, 2);
  if (!IsPlainFolderName(first) || !IsPlainFolderName(second) || !IsPlainFolderName(rest)) {
    return ioPath();
  }
  const ioPath folder = directory / ioPath(first) / ioPath(second) / ioPath(rest);
  if (create && !folder.exists()) ioPath::create_directories(folder);
  return folder;
}

// Any holder of a read lock, in any process, keeps the file in place.
bool FileCache::RemoveFile(const ioPath& path) const {
  return platform::RemoveUnlessLocked(path.utf8string(), [&path] { return Core::RemoveFile(path); });
}

void FileCache::CleanupFiles(unsigned long long sizeLimit) {
  unsigned long long total = 0;
  std::vector<ioPath> files;
  const boost::filesystem::recursive_directory_iterator end;
  for (auto it = directory.recursive_iterator(); it != end; ++it) {
    if (!IsRegularFile(*it)) continue;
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
