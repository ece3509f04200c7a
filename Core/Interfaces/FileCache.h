#pragma once

// Files kept on disk by key, with read locks that keep them in place across processes.
// Implemented in FileCache.cpp over linux/FileLock.cpp (folders and flock) and
// linux/FileTimes.cpp (file times).

#include <memory>
#include <string>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// A read lock on a cached file: while any copy of it lives, in this process or another, no
/// cache removes the file. Dropping the last copy releases it.
class ZELVAN_API ICacheReadLock {
 public:
  virtual ~ICacheReadLock();

 protected:
  ICacheReadLock();
  ICacheReadLock(const ICacheReadLock&);
  ICacheReadLock& operator=(const ICacheReadLock&);
};

/// Files kept on disk under a folder, one per key, found again by that key. The byte limit is
/// enforced when a cache object is made: if the cached files exceed it, all are removed.
///
/// A key names its record folder by characters 0-1, 2-3 and 4 to the end; a key whose parts
/// would lead out of the cache folder ("/", ".", "..", a NUL character) names no record:
/// FindRecord finds nothing for it and PutRecord refuses it.
///
/// Below the cache folder no symbolic link is followed: a record reached through one, or whose
/// file is one, is absent for FindRecord, and PutRecord and RemoveRecord leave it alone.
///
/// Read locks hold across threads and processes by this protocol, on advisory locks (flock) of
/// the cached files themselves:
/// - A reader opens the file, waits for a shared lock, then checks that the record's name still
///   names the opened file (device and inode); if not, it looks again. So a lock handed out is
///   always on the file the record's path names.
/// - Whatever takes a file's name away (a removal, a put that replaces or moves a file) first
///   takes the file's exclusive lock without waiting, checks that the name still names it, and
///   unlinks or renames while holding that lock. A held read lock makes it fail.
/// - A put moves its file in without replacing anything; a file that took the name meanwhile is
///   replaced only under that file's exclusive lock. The moved file stays locked until stamped.
/// A file the cache cannot open cannot be locked, so the cache never removes or replaces it.
class ZELVAN_API FileCache {
 public:
  /// A record as FindRecord finds it.
  struct ZELVAN_API CacheRecord {
    CacheRecord();
    CacheRecord(const CacheRecord&);
    CacheRecord(CacheRecord&&);
    CacheRecord& operator=(const CacheRecord&);
    CacheRecord& operator=(CacheRecord&&);
    ~CacheRecord();

    std::string key;                       ///< the key looked up
    ioPath path;                           ///< the cached file; empty when there is none
    long long time = 0;                    ///< its modification time in seconds since 1970, or 0
    std::shared_ptr<ICacheReadLock> lock;  ///< keeps the file in place; null when there is none
  };

  /// Uses (and creates) the folder, then removes every cached file when together they exceed
  /// `sizeLimit` bytes.
  FileCache(const ioPath& directory, unsigned long long sizeLimit);
  FileCache(const FileCache&);
  FileCache(FileCache&&);
  FileCache& operator=(const FileCache&) = delete;
  ~FileCache();

  /// The 32 lower-case hexadecimal digits of the MD5 of the text.
  static std::string MakeCacheKey(const std::string& text);
  /// The record of the key, with a read lock on its file; the empty record when there is none.
  /// Throws std::out_of_range for a key shorter than 4 characters.
  CacheRecord FindRecord(const std::string& key) const;
  /// Moves the regular file into the key's record, replacing the record's file, and stamps it
  /// with `time`; false when `time` is 0, the file is missing or a step fails (a held file in the
  /// way, a time the file system cannot hold). Throws
  /// std::out_of_range for a key shorter than 4 characters.
  bool PutRecord(const std::string& key, const ioPath& file, long long time) const;
  /// Removes the record's file, a regular file below the cache folder that no lock holds.
  /// Returns false when it was removed, true when it was not.
  bool RemoveRecord(const CacheRecord& record) const;

 private:
  bool RemoveFile(const ioPath& path) const;
  void CleanupFiles(unsigned long long sizeLimit);

  ioPath directory;
};

}  // namespace Core
}  // namespace Zelvan
