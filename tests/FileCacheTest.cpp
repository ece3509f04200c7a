#include "Core/Interfaces/FileCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::LogCapture;
using Zelvan::Testing::ReadFile;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

namespace fs = boost::filesystem;

const unsigned long long kNoLimit = ~0ULL;

// Every entry below `folder`, relative to it, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> entries;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    entries.push_back(it->path().lexically_relative(folder).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(FileCacheKey, IsTheLowerCaseMd5OfTheText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(digest, FileCache::MakeCacheKey(text));
}

class FileCacheRecords : public ::testing::Test {
 protected:
  // A file to put into the cache, outside the cache folder.
  ioPath Source(const std::string& name, const std::string& content = "content") const {
    WriteFile(work_ / name, content);
    return ioPath(work_ / name);
  }

  TempDir work_;
  TempDir root_;
  const std::string cacheDir_ = root_ / "cache";
  const FileCache cache_{ioPath(cacheDir_), kNoLimit};
  const std::string key_ = FileCache::MakeCacheKey("https://example.org/clip.mp4");
};

TEST_F(FileCacheRecords, ConstructorMakesTheFolder) {
  EXPECT_TRUE(fs::is_directory(cacheDir_));
  EXPECT_TRUE(Entries(cacheDir_).empty());
}

TEST_F(FileCacheRecords, PutMovesTheFileIntoThreeLevelsAndStampsIt) {
  const ioPath source = Source("clip.bin");
  ASSERT_TRUE(cache_.PutRecord(key_, source, 1600000000));
  EXPECT_FALSE(source.exists());
  const std::string expected = "cache/" + key_.substr(0, 2) + "/" + key_.substr(2, 2) + "/" +
                               key_.substr(4) + "/clip.bin";
  struct stat status {};
  ASSERT_EQ(0, stat((root_ / expected).c_str(), &status));  // before reading moves the access time
  EXPECT_EQ(1600000000, status.st_atime);
  EXPECT_EQ(1600000000, status.st_mtime);
  EXPECT_EQ("content", ReadFile(root_ / expected));

  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ(key_, record.key);
  EXPECT_EQ(ioPath(root_ / expected), record.path);
  EXPECT_EQ(1600000000, record.time);
  EXPECT_NE(nullptr, record.lock);
}

TEST_F(FileCacheRecords, FindOfAMissingRecordIsEmptyAndCreatesNothing) {
  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ(key_, record.key);
  EXPECT_TRUE(record.path.empty());
  EXPECT_EQ(0, record.time);
  EXPECT_EQ(nullptr, record.lock);
  EXPECT_TRUE(Entries(cacheDir_).empty());
}

TEST_F(FileCacheRecords, PutReplacesTheRecordsFile) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("old.bin", "old"), 1));
  ASSERT_TRUE(cache_.PutRecord(key_, Source("new.bin", "new"), -5));
  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ("new.bin", record.path.filename().utf8string());
  EXPECT_EQ(-5, record.time);
  EXPECT_EQ(std::vector<std::string>{"new.bin"},
            Entries(record.path.parent_path().utf8string()));
}

TEST_F(FileCacheRecords, PutOfTheRecordsOwnFileRestampsIt) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("clip.bin"), 100));
  const ioPath cached = cache_.FindRecord(key_).path;
  ASSERT_TRUE(cache_.PutRecord(key_, cached, 200));
  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ(cached, record.path);
  EXPECT_EQ(200, record.time);
  EXPECT_EQ("content", ReadFile(cached.utf8string()));
}

TEST_F(FileCacheRecords, PutRefusesTimeZeroAndMissingFiles) {
  const ioPath source = Source("clip.bin");
  EXPECT_FALSE(cache_.PutRecord(key_, source, 0));
  EXPECT_FALSE(cache_.PutRecord(key_, ioPath(work_ / "missing.bin"), 7));
  EXPECT_TRUE(source.exists());
  EXPECT_TRUE(Entries(cacheDir_).empty());
}

TEST_F(FileCacheRecords, ReadLockKeepsTheFileFromPutAndRemove) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("old.bin"), 1));
  FileCache::CacheRecord record = cache_.FindRecord(key_);
  FileCache::CacheRecord copy = record;

  const ioPath next = Source("next.bin");
  EXPECT_FALSE(cache_.PutRecord(key_, next, 2));
  EXPECT_TRUE(next.exists());
  EXPECT_TRUE(cache_.RemoveRecord(record));
  EXPECT_TRUE(record.path.exists());

  record.lock.reset();
  EXPECT_TRUE(cache_.RemoveRecord(record));  // the copy still holds it
  EXPECT_TRUE(record.path.exists());
  copy.lock.reset();
  EXPECT_FALSE(cache_.RemoveRecord(record));
  EXPECT_FALSE(record.path.exists());
  EXPECT_TRUE(cache_.RemoveRecord(record));
  EXPECT_TRUE(fs::is_directory(record.path.parent_path().utf8string()));
}

TEST_F(FileCacheRecords, RemoveOfNoFileReportsNothingRemoved) {
  EXPECT_TRUE(cache_.RemoveRecord(FileCache::CacheRecord()));
  FileCache::CacheRecord folder;
  folder.path = ioPath(cacheDir_);
  EXPECT_TRUE(cache_.RemoveRecord(folder));
  EXPECT_TRUE(fs::is_directory(cacheDir_));
}

TEST_F(FileCacheRecords, ShortKeys) {
  ASSERT_TRUE(cache_.PutRecord("abcd", Source("four.bin"), 3));
  EXPECT_EQ(ioPath(cacheDir_ + "/ab/cd/four.bin"), cache_.FindRecord("abcd").path);
  EXPECT_THROW(cache_.FindRecord("abc"), std::out_of_range);
  EXPECT_THROW(cache_.PutRecord("abc", Source("three.bin"), 3), std::out_of_range);
}

TEST_F(FileCacheRecords, KeysThatWouldLeaveTheCacheFolderAreRefused) {
  const std::string keys[] = {
      "../outside",  "ab../outside", "abcd..",       "abcd.",  "/bcdef",
      "ab/cdef",     "abcd/../../../outside",        std::string("ab\0cdef", 7),
  };
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const ioPath source = Source("clip.bin");
    EXPECT_FALSE(cache_.PutRecord(key, source, 5));
    EXPECT_TRUE(source.exists());
    const FileCache::CacheRecord record = cache_.FindRecord(key);
    EXPECT_EQ(key, record.key);
    EXPECT_TRUE(record.path.empty());
    EXPECT_EQ(nullptr, record.lock);
  }
  EXPECT_EQ(std::vector<std::string>{"cache"}, Entries(root_.path()));
  EXPECT_EQ(std::vector<std::string>{"clip.bin"}, Entries(work_.path()));
}

class FileCacheCleanup : public FileCacheRecords {
 protected:
  // Two records of 3 and 4 bytes: 7 bytes in all.
  void PutTwo() {
    ASSERT_TRUE(cache_.PutRecord(FileCache::MakeCacheKey("a"), Source("a.bin", "aaa"), 1));
    ASSERT_TRUE(cache_.PutRecord(FileCache::MakeCacheKey("b"), Source("b.bin", "bbbb"), 1));
  }
  size_t FileCount() const {
    size_t files = 0;
    for (const std::string& entry : Entries(cacheDir_)) {
      files += fs::is_regular_file(cacheDir_ + "/" + entry);
    }
    return files;
  }
};

TEST_F(FileCacheCleanup, KeepsEverythingAtTheLimitAndRemovesAllFilesAboveIt) {
  PutTwo();
  const std::vector<std::string> before = Entries(cacheDir_);
  { FileCache atLimit(ioPath(cacheDir_), 7); }
  EXPECT_EQ(2u, FileCount());
  { FileCache belowLimit(ioPath(cacheDir_), 6); }
  EXPECT_EQ(0u, FileCount());
  EXPECT_EQ(before.size() - 2, Entries(cacheDir_).size());  // the record folders stay
}

TEST_F(FileCacheCleanup, LockedFileIsLoggedAndTheRestRemoved) {
  PutTwo();
  const FileCache::CacheRecord held = cache_.FindRecord(FileCache::MakeCacheKey("a"));
  LogCapture log;
  { FileCache cleaned(ioPath(cacheDir_), 0); }
  EXPECT_EQ(std::vector<std::string>{"Failed to remove: " + held.path.utf8string()},
            log.Messages(google::GLOG_WARNING));
  EXPECT_TRUE(held.path.exists());
  EXPECT_EQ(1u, FileCount());
}

// A child process holds a record's read lock until told to let go.
TEST_F(FileCacheRecords, ReadLockOfAnotherProcessKeepsTheFile) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("shared.bin"), 9));
  int locked[2], release[2];
  ASSERT_EQ(0, pipe(locked));
  ASSERT_EQ(0, pipe(release));
  const pid_t child = fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    const FileCache::CacheRecord record = FileCache(ioPath(cacheDir_), kNoLimit).FindRecord(key_);
    const char held = record.lock != nullptr ? 'y' : 'n';
    char go;
    if (write(locked[1], &held, 1) != 1 || read(release[0], &go, 1) != 1) _exit(1);
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(1, read(locked[0], &held, 1));
  EXPECT_EQ('y', held);

  FileCache::CacheRecord record = cache_.FindRecord(key_);
  record.lock.reset();
  EXPECT_FALSE(cache_.PutRecord(key_, Source("other.bin"), 10));
  EXPECT_TRUE(cache_.RemoveRecord(record));
  {
    LogCapture log;
    FileCache cleaned(ioPath(cacheDir_), 0);
    EXPECT_EQ(1u, log.Messages(google::GLOG_WARNING).size());
  }
  EXPECT_TRUE(record.path.exists());

  ASSERT_EQ(1, write(release[1], "g", 1));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  EXPECT_FALSE(cache_.RemoveRecord(record));
  EXPECT_FALSE(record.path.exists());
}

}  // namespace
