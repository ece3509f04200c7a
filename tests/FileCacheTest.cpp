/*
 * Exercises the file cache on real folders, links and processes. PutRecord moves a file into a
 * folder derived from the key and stamps it, FindRecord returns its path and time with a read
 * lock, and constructing a FileCache on a folder above its size limit clears out the files. A held
 * read lock must keep the file in place against puts, removals and clean-up, also from another
 * process. RemoveRecord's result reads backwards: false means the file was removed, true that
 * nothing was. The tests share two fixtures over fresh temporary folders, and the last one runs
 * competing processes.
 */
#include "Core/Interfaces/FileCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

// The largest value of the type, so no folder can exceed it and construction removes nothing.
const unsigned long long kNoLimit = ~0ULL;

// Every entry below `folder`, relative to it, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> entries;
  // The iterator does not descend into linked folders, so a link shows up as a single entry.
  // Sorting makes lists comparable, since directory order is unspecified.
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    entries.push_back(it->path().lexically_relative(folder).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool SetTimes(const std::string& path, long long seconds) {
  // utimensat takes the access time first and the modification time second. Flags of 0 mean that a
  // link would be followed.
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// The file's access and modification times, read without following a link.
std::pair<long long, long long> TimesOf(const std::string& path) {
  struct stat status {};
  // Returns zeros when the path cannot be read.
  if (lstat(path.c_str(), &status) != 0) return {0, 0};
  return {status.st_atime, status.st_mtime};
}

TEST(FileCacheKey, IsTheLowerCaseMd5OfTheText) {
  // The last text is built with an explicit length because it contains a zero byte; the digest has
  // to cover the b behind it.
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
    // Writes the file anew on each call, so a test can ask for the same name again after a put has
    // moved it away.
    WriteFile(work_ / name, content);
    return ioPath(work_ / name);
  }

  TempDir work_;
  TempDir root_;
  // Names a folder that does not exist yet, so the constructor has to create it. The order of
  // these members matters: this path is built from root_, and cache_ from this path.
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
  // The digest has 32 characters, so the folders have names of 2, 2 and 28 characters.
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
  // The lock's presence goes with a found record; a missing one has a null lock.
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
  // Negative times are ordinary stamps before 1970. The new file also has a different name, so
  // replacing it means deleting the old file and not just overwriting it.
  ASSERT_TRUE(cache_.PutRecord(key_, Source("new.bin", "new"), -5));
  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ("new.bin", record.path.filename().utf8string());
  EXPECT_EQ(-5, record.time);
  EXPECT_EQ(std::vector<std::string>{"new.bin"},
            Entries(record.path.parent_path().utf8string()));
}

TEST_F(FileCacheRecords, PutOfTheRecordsOwnFileRestampsIt) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("clip.bin"), 100));
  const FileCache::CacheRecord held = cache_.FindRecord(key_);  // stamping does not move it
  const ioPath cached = held.path;
  // The source is the record's current file here. A put that cleared out the old file first would
  // destroy what it is about to store.
  ASSERT_TRUE(cache_.PutRecord(key_, cached, 200));
  const FileCache::CacheRecord record = cache_.FindRecord(key_);
  EXPECT_EQ(cached, record.path);
  EXPECT_EQ(200, record.time);
  EXPECT_EQ("content", ReadFile(cached.utf8string()));
}

TEST_F(FileCacheRecords, PutRefusesTimeZeroAndMissingFiles) {
  const ioPath source = Source("clip.bin");
  // Zero is also the time FindRecord gives for a missing record, so it cannot serve as a stamp.
  EXPECT_FALSE(cache_.PutRecord(key_, source, 0));
  EXPECT_FALSE(cache_.PutRecord(key_, ioPath(work_ / "missing.bin"), 7));
  EXPECT_TRUE(source.exists());
  // Both refusals come before any record folder is made.
  EXPECT_TRUE(Entries(cacheDir_).empty());
}

TEST_F(FileCacheRecords, ReadLockKeepsTheFileFromPutAndRemove) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("old.bin"), 1));
  FileCache::CacheRecord record = cache_.FindRecord(key_);
  // Copies of a record share one lock, which ends when the last of them lets go.
  FileCache::CacheRecord copy = record;

  const ioPath next = Source("next.bin");
  EXPECT_FALSE(cache_.PutRecord(key_, next, 2));
  EXPECT_TRUE(next.exists());
  // True because the file stayed.
  EXPECT_TRUE(cache_.RemoveRecord(record));
  EXPECT_TRUE(record.path.exists());

  record.lock.reset();
  EXPECT_TRUE(cache_.RemoveRecord(record));  // the copy still holds it
  EXPECT_TRUE(record.path.exists());
  copy.lock.reset();
  // With both holders gone the file is really removed, and the result turns false.
  EXPECT_FALSE(cache_.RemoveRecord(record));
  EXPECT_FALSE(record.path.exists());
  EXPECT_TRUE(cache_.RemoveRecord(record));
  // Only the file goes; the folders made for the record remain.
  EXPECT_TRUE(fs::is_directory(record.path.parent_path().utf8string()));
}

TEST_F(FileCacheRecords, ReadLockKeepsTheFileFromMovingToAnotherRecord) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("clip.bin"), 1));
  FileCache::CacheRecord record = cache_.FindRecord(key_);
  const std::string other = FileCache::MakeCacheKey("other");
  // Putting a cached file under a second key would move it away from the first record, so the lock
  // on the first has to block it.
  EXPECT_FALSE(cache_.PutRecord(other, record.path, 2));
  EXPECT_TRUE(record.path.exists());
  EXPECT_TRUE(cache_.FindRecord(other).path.empty());

  record.lock.reset();
  EXPECT_TRUE(cache_.PutRecord(other, record.path, 2));
  EXPECT_FALSE(record.path.exists());
  EXPECT_EQ(2, cache_.FindRecord(other).time);
}

TEST_F(FileCacheRecords, RemoveOfNoFileReportsNothingRemoved) {
  EXPECT_TRUE(cache_.RemoveRecord(FileCache::CacheRecord()));
  FileCache::CacheRecord folder;
  // A folder is not a record's file, even the cache folder itself.
  folder.path = ioPath(cacheDir_);
  EXPECT_TRUE(cache_.RemoveRecord(folder));
  EXPECT_TRUE(fs::is_directory(cacheDir_));
  FileCache::CacheRecord outside;  // the cache removes nothing of the host's
  outside.path = Source("host.bin");
  EXPECT_TRUE(cache_.RemoveRecord(outside));
  EXPECT_TRUE(outside.path.exists());
  // Starts with the cache folder's path but climbs out through the two "..", first to root_ and
  // then to the parent it shares with work_. Comparing only the beginning of the path would take
  // this file for a cached one.
  outside.path =
      ioPath(cacheDir_ + "/../../" + fs::path(work_.path()).filename().string() + "/host.bin");
  EXPECT_TRUE(cache_.RemoveRecord(outside));
  EXPECT_TRUE(outside.path.exists());
}

TEST_F(FileCacheRecords, ShortKeys) {
  // Four characters are the shortest key: the third level is then empty and the file lies directly
  // in ab/cd. With three there is no position 4 to start the third level at, and the key throws.
  ASSERT_TRUE(cache_.PutRecord("abcd", Source("four.bin"), 3));
  EXPECT_EQ(ioPath(cacheDir_ + "/ab/cd/four.bin"), cache_.FindRecord("abcd").path);
  EXPECT_THROW(cache_.FindRecord("abc"), std::out_of_range);
  EXPECT_THROW(cache_.PutRecord("abc", Source("three.bin"), 3), std::out_of_range);
}

TEST_F(FileCacheRecords, KeysThatWouldLeaveTheCacheFolderAreRefused) {
  // Puts the dots and slashes at different levels: "../outside" starts with "..", "ab../outside"
  // has it as the second piece, and "abcd.." as the third. The last key needs an explicit length
  // because it contains a zero byte.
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
  // Nothing was created inside the cache folder or beside it.
  EXPECT_EQ(std::vector<std::string>{"cache"}, Entries(root_.path()));
  EXPECT_EQ(std::vector<std::string>{"clip.bin"}, Entries(work_.path()));
}

class FileCacheCleanup : public FileCacheRecords {
 protected:
  // Two records of 3 and 4 bytes: 7 bytes in all.
  void PutTwo() {
    // A fatal failure here leaves only this helper, not the test that called it.
    ASSERT_TRUE(cache_.PutRecord(FileCache::MakeCacheKey("a"), Source("a.bin", "aaa"), 1));
    ASSERT_TRUE(cache_.PutRecord(FileCache::MakeCacheKey("b"), Source("b.bin", "bbbb"), 1));
  }
  size_t FileCount() const {
    size_t files = 0;
    for (const std::string& entry : Entries(cacheDir_)) {
      // Record folders appear in the list too, so only regular files are counted.
      files += fs::is_regular_file(cacheDir_ + "/" + entry);
    }
    return files;
  }
};

TEST_F(FileCacheCleanup, KeepsEverythingAtTheLimitAndRemovesAllFilesAboveIt) {
  PutTwo();
  const std::vector<std::string> before = Entries(cacheDir_);
  { FileCache atLimit(ioPath(cacheDir_), 7); }
  // The 7 bytes equal the limit, which is still allowed.
  EXPECT_EQ(2u, FileCount());
  { FileCache belowLimit(ioPath(cacheDir_), 6); }
  // One byte over the limit empties the cache: it does not stop once enough has been removed.
  EXPECT_EQ(0u, FileCount());
  EXPECT_EQ(before.size() - 2, Entries(cacheDir_).size());  // the record folders stay
}

TEST_F(FileCacheCleanup, LockedFileIsLoggedAndTheRestRemoved) {
  PutTwo();
  const FileCache::CacheRecord held = cache_.FindRecord(FileCache::MakeCacheKey("a"));
  LogCapture log;
  { FileCache cleaned(ioPath(cacheDir_), 0); }
  // Exactly one warning is expected, for the locked file, and it must not keep the clean-up from
  // going on to the other one.
  EXPECT_EQ(std::vector<std::string>{"Failed to remove: " + held.path.utf8string()},
            log.Messages(google::GLOG_WARNING));
  EXPECT_TRUE(held.path.exists());
  EXPECT_EQ(1u, FileCount());
}

// A child process holds a record's read lock until told to let go.
TEST_F(FileCacheRecords, ReadLockOfAnotherProcessKeepsTheFile) {
  ASSERT_TRUE(cache_.PutRecord(key_, Source("shared.bin"), 9));
  // Two pipes, one for each direction: the child reports through the first that it has the lock,
  // and waits on the second for leave to end.
  int locked[2], release[2];
  ASSERT_EQ(0, pipe(locked));
  ASSERT_EQ(0, pipe(release));
  const pid_t child = fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    // The cache object is a temporary that is gone after this statement, so the lock has to hold
    // without it.
    const FileCache::CacheRecord record = FileCache(ioPath(cacheDir_), kNoLimit).FindRecord(key_);
    const char held = record.lock != nullptr ? 'y' : 'n';
    char go;
    // Blocks until the parent sends a byte. _exit skips destructors, so the child does not tear
    // down its copies of the fixture's objects.
    if (write(locked[1], &held, 1) != 1 || read(release[0], &go, 1) != 1) _exit(1);
    _exit(0);
  }
  char held = 0;
  // Without waiting for this byte the parent could run its checks before the child has the lock.
  ASSERT_EQ(1, read(locked[0], &held, 1));
  EXPECT_EQ('y', held);

  FileCache::CacheRecord record = cache_.FindRecord(key_);
  // The parent found the record although the child holds it, so read locks are shared. It gives up
  // its own lock so that only the child's can cause the refusals below.
  record.lock.reset();
  EXPECT_FALSE(cache_.PutRecord(key_, Source("other.bin"), 10));
  // With the same name a plain rename would overwrite the locked file without any separate
  // removal.
  EXPECT_FALSE(cache_.PutRecord(key_, Source("shared.bin", "new"), 10));  // the same name
  EXPECT_TRUE(cache_.RemoveRecord(record));
  {
    LogCapture log;
    FileCache cleaned(ioPath(cacheDir_), 0);
    EXPECT_EQ(1u, log.Messages(google::GLOG_WARNING).size());
  }
  EXPECT_EQ("content", ReadFile(record.path.utf8string()));

  ASSERT_EQ(1, write(release[1], "g", 1));
  int status = 0;
  // The child must have ended before the next removal, because its lock lasts as long as it runs.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  EXPECT_FALSE(cache_.RemoveRecord(record));
  EXPECT_FALSE(record.path.exists());
}

// A link below the cache folder that leads to a folder outside it, at each level of a record:
// nothing is found through it, and nothing outside is removed, moved in or stamped.
TEST_F(FileCacheRecords, LinksBelowTheCacheFolderAreNotFollowed) {
  const std::string levels[] = {key_.substr(0, 2), key_.substr(2, 2), key_.substr(4)};
  const std::string record = levels[0] + "/" + levels[1] + "/" + levels[2];
  for (size_t linked = 0; linked < 3; ++linked) {
    // With linked at 1, inside becomes the cache folder plus the first two levels and beyond holds
    // the third.
    std::string inside = cacheDir_, beyond;  // the link's place; the rest of the record after it
    for (size_t level = 0; level < 3; ++level) {
      (level <= linked ? inside : beyond) += "/" + levels[level];
    }
    SCOPED_TRACE(inside);
    TempDir outside;
    // The outside folder gets the remaining levels, so code that followed the link would find a
    // complete record there.
    fs::create_directories(outside.path() + beyond);
    const std::string kept = outside.path() + beyond + "/keep.bin";
    WriteFile(kept, "keep");
    // A known old time, so that a stamp put on through the link would show.
    ASSERT_TRUE(SetTimes(kept, 1000));
    // Clears the previous round's link or folders; remove_all deletes a link itself and not what
    // it points to.
    fs::remove_all(cacheDir_ + "/" + levels[0]);
    fs::create_directories(fs::path(inside).parent_path());
    fs::create_directory_symlink(outside.path(), inside);
    const std::vector<std::string> before = Entries(outside.path());

    {
      // The block ends this record before the put, so a lock it might hold could not be the reason
      // for the refusal.
      const FileCache::CacheRecord found = cache_.FindRecord(key_);
      EXPECT_TRUE(found.path.empty());
      EXPECT_EQ(nullptr, found.lock);
      EXPECT_EQ(0, found.time);
    }
    const ioPath source = Source("clip.bin");
    EXPECT_FALSE(cache_.PutRecord(key_, source, 5));
    EXPECT_TRUE(source.exists());
    FileCache::CacheRecord throughLink;
    throughLink.path = ioPath(cacheDir_ + "/" + record + "/keep.bin");
    EXPECT_TRUE(cache_.RemoveRecord(throughLink));
    { FileCache cleaned(ioPath(cacheDir_), 0); }

    EXPECT_EQ(before, Entries(outside.path()));
    EXPECT_EQ(std::make_pair(1000LL, 1000LL), TimesOf(kept));  // before reading moves one
    EXPECT_EQ("keep", ReadFile(kept));
    // The link is left in place as well, not cleaned up as if it were a cached file.
    EXPECT_TRUE(fs::is_symlink(inside));
  }
}

// A record's file that is a link to a file outside: not the record's file, and left alone.
TEST_F(FileCacheRecords, LinkAsTheRecordsFileIsNotFollowed) {
  TempDir outside;
  const std::string kept = outside / "keep.bin";
  WriteFile(kept, "keep");
  ASSERT_TRUE(SetTimes(kept, 1000));
  // The record's folder is a real one this time; only the file in it is a link.
  const std::string folder = cacheDir_ + "/" + key_.substr(0, 2) + "/" + key_.substr(2, 2) + "/" +
                             key_.substr(4);
  fs::create_directories(folder);
  fs::create_symlink(kept, folder + "/keep.bin");

  EXPECT_TRUE(cache_.FindRecord(key_).path.empty());
  FileCache::CacheRecord link;
  link.path = ioPath(folder + "/keep.bin");
  EXPECT_TRUE(cache_.RemoveRecord(link));
  // The link does not count as an old file, so the put succeeds beside it without removing it, and
  // the search afterwards passes over the link to the real file.
  ASSERT_TRUE(cache_.PutRecord(key_, Source("clip.bin"), 5));
  EXPECT_EQ(ioPath(folder + "/clip.bin"), cache_.FindRecord(key_).path);
  { FileCache cleaned(ioPath(cacheDir_), 0); }

  EXPECT_TRUE(fs::is_symlink(folder + "/keep.bin"));
  EXPECT_EQ(std::make_pair(1000LL, 1000LL), TimesOf(kept));
  EXPECT_EQ("keep", ReadFile(kept));
}

// Whether the file system of `folder` keeps the time `seconds` unchanged; many clamp times
// outside their range without a word.
bool HoldsTime(const std::string& folder, long long seconds) {
  const std::string probe = folder + "/time-probe";
  WriteFile(probe, "");
  // Reading the time back is needed because a clamped time is set without any error.
  const bool held = SetTimes(probe, seconds) && TimesOf(probe).second == seconds;
  fs::remove(probe);
  return held;
}

TEST_F(FileCacheRecords, PutOfATimeTheFileSystemCannotHoldFails) {
  bool tried = false;
  for (const long long time : {253402300799LL, -300000000000LL}) {
    // A time the file system can hold would be stamped normally and says nothing here.
    if (HoldsTime(root_.path(), time)) continue;
    SCOPED_TRACE(time);
    tried = true;
    const ioPath source = Source("clip.bin");
    // A known time of its own shows afterwards that the failed stamp changed nothing.
    ASSERT_TRUE(SetTimes(source.utf8string(), 1500000000));
    // False does not mean that nothing happened: the file has already been moved when the stamp
    // fails.
    EXPECT_FALSE(cache_.PutRecord(key_, source, time));
    // As for any failed stamp: the file is in the cache under its own times.
    const FileCache::CacheRecord record = cache_.FindRecord(key_);
    EXPECT_EQ("clip.bin", record.path.filename().utf8string());
    EXPECT_EQ(std::make_pair(1500000000LL, 1500000000LL), TimesOf(record.path.utf8string()));
    EXPECT_EQ(1500000000, record.time);
  }
  // Reports a skip so that a run in which neither time applied does not look like a pass.
  if (!tried) GTEST_SKIP() << "the temporary folder's file system holds these times";
}

// Several processes on one key for a few seconds. Readers check that the file their read lock
// holds keeps its name until they let go; the others put and remove all the while.
TEST(FileCacheAcrossProcesses, ReadLocksKeepTheirFilesUnderPutsAndRemovals) {
  TempDir root;
  const std::string cacheDir = root / "cache";
  const std::string key = FileCache::MakeCacheKey("shared");
  const FileCache cache(ioPath(cacheDir), kNoLimit);
  // Set before the forks, so the children share one end time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  const auto running = [deadline] { return std::chrono::steady_clock::now() < deadline; };

  const auto reader = [&] {
    long held = 0, violations = 0;
    while (running()) {
      {
        const FileCache::CacheRecord record = cache.FindRecord(key);
        if (record.lock == nullptr) continue;
        ++held;
        struct stat first {}, later {};
        const std::string path = record.path.utf8string();
        // A removed file loses its name, and a replaced one gets another inode under the same
        // name. Comparing inodes before and after the pause catches both.
        const bool named = stat(path.c_str(), &first) == 0;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (!named || stat(path.c_str(), &later) != 0 || later.st_ino != first.st_ino) {
          ++violations;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));  // a chance for the others
    }
    return std::to_string(violations) + " " + std::to_string(held);
  };
  const auto putter = [&](int id) {
    // Each putter has its own work folder, so the two cannot overwrite each other's source files.
    const std::string work = root / ("work" + std::to_string(id));
    fs::create_directory(work);
    long puts = 0;
    // Starts at 1 because the round is also the time stamp, and a time of 0 would be refused.
    for (long round = 1; running(); ++round) {
      // Mostly one name for all, so that puts race to replace one another's file.
      const std::string source = work + (round % 3 == 0 ? "/other.bin" : "/clip.bin");
      WriteFile(source, std::to_string(round));
      // Only puts that succeed are counted; those refused because of a reader's lock add nothing.
      puts += cache.PutRecord(key, ioPath(source), round);
    }
    // Same form as the reader's report, with no violations to tell of.
    return "0 " + std::to_string(puts);
  };
  const auto remover = [&] {
    long removals = 0;
    while (running()) {
      FileCache::CacheRecord record = cache.FindRecord(key);
      // The remover has to drop its own lock first, or it would block itself.
      record.lock.reset();
      // Negated because false is the answer for a file that was really removed.
      removals += !cache.RemoveRecord(record);
    }
    return "0 " + std::to_string(removals);
  };

  const std::vector<std::function<std::string()>> roles = {
      reader, reader, reader, [&] { return putter(1); }, [&] { return putter(2); }, remover};
  std::vector<std::pair<pid_t, int>> children;  // all forked by this one thread
  for (const auto& role : roles) {
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0) {
      const std::string text = role();
      const bool sent = write(report[1], text.data(), text.size()) == ssize_t(text.size());
      _exit(sent ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies without reporting gives an end of file
    // instead of a read that never returns.
    close(report[1]);
    children.emplace_back(child, report[0]);
  }
  long violations = 0;
  std::vector<long> counts;
  for (const auto& [child, report] : children) {
    // Two numbers of up to 20 characters and a blank fit well within 64.
    std::string received(64, '\0');
    const ssize_t length = read(report, &received[0], received.size());
    // An error or an end of file leaves the text empty, and the parsing check below then fails.
    received.resize(length > 0 ? static_cast<size_t>(length) : 0);
    close(report);
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream text(received);
    long broken = -1, count = -1;
    text >> broken >> count;
    // The stream is only good if both numbers were read.
    EXPECT_TRUE(text && broken >= 0) << text.str();
    violations += broken;
    counts.push_back(count);
  }
  EXPECT_EQ(0, violations);
  for (const long count : counts) EXPECT_LT(0, count);  // every role got its work done
}

}  // namespace
