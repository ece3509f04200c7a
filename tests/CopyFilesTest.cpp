/*
 * Tests file copying at three levels: the CopyFiles job with its progress controller, the platform
 * copy under it, and the rules shared by the library's ways of replacing a file. CopyFiles works
 * on a thread of its own and reports a start status, a total, then pairs of progress report and
 * cancel query, and last a final status; RecordingController logs these calls and steers the job
 * through cancelAt and onProgress. The platform copy reports cumulative bytes, while the
 * controller receives deltas. Tests that need resource limits or lesser rights run their body in a
 * helper and get failures back as text.
 */
#include "Core/Interfaces/CopyFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "Core/Interfaces/FileUtils.h"
#include "Core/Interfaces/detail/PlatformCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostObject.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::ReadFile;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

using FilePairs = std::vector<std::pair<ioPath, ioPath>>;

// Records every report; a test decides when it cancels and may act on each progress report.
class RecordingController : public Testing::Counted<IProgressController> {
 public:
  // Constructor and destructor are private, so an instance can only live on the heap under its
  // reference count, which lets a detached copy keep it alive.
  static boost::intrusive_ptr<RecordingController> Create() {
    return boost::intrusive_ptr<RecordingController>(new RecordingController);
  }

  // The call is logged before the promise is fulfilled, so whoever waits on Ended() finds the
  // final status in Calls(). A promise can be set only once: a second final status would throw.
  void SetStatus(int status) override {
    Record("status " + std::to_string(status));
    if (status != ProgressStatus::Started) ended_.set_value();
  }
  void SetTotal(unsigned long long total) override { Record("total " + std::to_string(total)); }
  void SetStatusText(const std::string&) override { Record("status text"); }
  // Record locks and releases the mutex before it is locked again here, since std::mutex is not
  // recursive. onProgress then runs with the mutex held: it must not call Calls() or Progress(),
  // and while it blocks, those calls block in other threads too.
  void AddProgress(long long progress) override {
    Record("progress " + std::to_string(progress));
    std::lock_guard<std::mutex> lock(mutex_);
    progress_.push_back(progress);
    if (onProgress) onProgress(progress_.size());
  }
  // With cancelAt at 2, the query after the first report answers false and the one after the
  // second answers true, as do all later ones. Zero never cancels.
  bool IsCancelled() override {
    Record("cancelled?");
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelAt != 0 && progress_.size() >= cancelAt;
  }

  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<long long> Progress() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }
  // True when every recorded call came from one thread and that thread is not the caller, so it
  // must be asked from the test's own thread.
  bool OnlyFromOneOtherThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size() == 1 && threads_.front() != std::this_thread::get_id();
  }
  /// Ready once the final status is reported.
  std::shared_future<void> Ended() const { return endedFuture_; }

  // Tests write this and onProgress without the lock, so both have to be set before the copy
  // starts.
  size_t cancelAt = 0;  ///< answer "cancel" from this progress report on (counted from 1)
  std::function<void(size_t)> onProgress;  ///< called with the number of reports so far

 private:
  RecordingController() = default;
  ~RecordingController() override = default;

  void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    if (std::find(threads_.begin(), threads_.end(), std::this_thread::get_id()) == threads_.end()) {
      threads_.push_back(std::this_thread::get_id());
    }
  }

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<long long> progress_;
  std::vector<std::thread::id> threads_;
  std::promise<void> ended_;
  // Must stay below ended_, because members are initialized in declaration order. get_future may
  // be called only once per promise, hence the shared future kept here for repeated use.
  std::shared_future<void> endedFuture_ = ended_.get_future().share();
};

// The progress reports split per file: each file's copy begins with a report of 0.
std::vector<long long> SumsPerFile(const std::vector<long long>& progress) {
  // A zero opens a new entry and other deltas add to the last one: 0, 10, 0, 5, 5 gives 10, 10. An
  // empty file shows as a lone 0. Deltas before the first zero are dropped, and a stray zero in
  // the middle of a file would split its sum in two.
  std::vector<long long> sums;
  for (long long delta : progress) {
    if (delta == 0) sums.push_back(0);
    if (!sums.empty()) sums.back() += delta;
  }
  return sums;
}

class CopyFilesCopy : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, size_t size) const {
    std::string content(size, '\0');
    // The pattern repeats every 23 bytes, which does not divide a power of two, so chunks of 1 MiB
    // written twice or in the wrong order would change the content.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
    WriteFile(dir_ / name, content);
    return content;
  }
  std::pair<ioPath, ioPath> Pair(const std::string& from, const std::string& to) const {
    return {ioPath(dir_ / from), ioPath(dir_ / to)};
  }
  bool Exists(const std::string& name) const { return boost::filesystem::exists(dir_ / name); }

  TempDir dir_;
  boost::intrusive_ptr<RecordingController> controller_ = RecordingController::Create();
};

TEST_F(CopyFilesCopy, EmptyListStartsReportsNothingAndFinishes) {
  EXPECT_TRUE(CopyFiles({}, controller_, true));
  EXPECT_EQ((std::vector<std::string>{"status 1", "total 0", "status 2"}), controller_->Calls());
}

TEST_F(CopyFilesCopy, CopiesEveryPairAndItsDeltasAddUpToEachSize) {
  // Three full chunks of 1 MiB and a short one of 5 bytes, so both the loop and its remainder are
  // exercised.
  const std::string big = Make("big", (3 << 20) + 5);
  const std::string empty = Make("empty", 0);
  const std::string small = Make("small", 10);
  ASSERT_TRUE(CopyFiles({Pair("big", "big.copy"), Pair("empty", "empty.copy"),
                         Pair("small", "small.copy")},
                        controller_, true));
  EXPECT_EQ(big, ReadFile(dir_ / "big.copy"));
  EXPECT_EQ(empty, ReadFile(dir_ / "empty.copy"));
  EXPECT_EQ(small, ReadFile(dir_ / "small.copy"));

  const std::vector<std::string> calls = controller_->Calls();
  ASSERT_LE(3u, calls.size());
  EXPECT_EQ("status 1", calls.front());
  // The total comes before any copying and covers all files: 3145733 + 0 + 10 = 3145743.
  EXPECT_EQ("total " + std::to_string(big.size() + small.size()), calls[1]);
  EXPECT_EQ("status 2", calls.back());
  // Between the total and the final status, reports sit at even indexes and cancel queries at odd
  // ones. A report without its query would shift the pairs and fail here. Searching backwards from
  // position 0 makes rfind a prefix test.
  for (size_t i = 2; i + 1 < calls.size(); i += 2) {
    EXPECT_EQ(0u, calls[i].rfind("progress ", 0)) << calls[i];
    EXPECT_EQ("cancelled?", calls[i + 1]);
  }
  EXPECT_EQ((std::vector<long long>{static_cast<long long>(big.size()), 0, 10}),
            SumsPerFile(controller_->Progress()));
  EXPECT_TRUE(controller_->OnlyFromOneOtherThread());
}

TEST_F(CopyFilesCopy, ExistingDestinationIsOverwritten) {
  const std::string content = Make("source", 4);
  // Longer than the 4 new bytes, so a copy that wrote over the old file without shortening it
  // would leave a visible tail.
  WriteFile(dir_ / "target", "a much longer old content");
  ASSERT_TRUE(CopyFiles({Pair("source", "target")}, controller_, true));
  EXPECT_EQ(content, ReadFile(dir_ / "target"));
}

TEST_F(CopyFilesCopy, MissingFirstSourceFailsTheCopyButNotTheOthers) {
  const std::string second = Make("second", 100);
  EXPECT_FALSE(CopyFiles({Pair("missing", "first.copy"), Pair("second", "second.copy")},
                         controller_, true));
  const std::vector<std::string> calls = controller_->Calls();
  // The missing source adds nothing to the total, and the job still goes on to the second pair
  // before it ends with status 4.
  EXPECT_EQ("total 100", calls[1]);
  EXPECT_EQ("status 4", calls.back());
  EXPECT_EQ(second, ReadFile(dir_ / "second.copy"));
  EXPECT_FALSE(Exists("first.copy"));
}

TEST_F(CopyFilesCopy, CancelAtOnceStopsBeforeAnythingIsLeft) {
  for (const char* name : {"a", "b", "c"}) Make(name, 1000);
  // The first report is the 0 that opens file a, so the cancel arrives before any of its bytes are
  // reported. The total of 3000 already counts all three files.
  controller_->cancelAt = 1;
  EXPECT_FALSE(CopyFiles({Pair("a", "a.copy"), Pair("b", "b.copy"), Pair("c", "c.copy")},
                         controller_, true));
  EXPECT_EQ((std::vector<std::string>{"status 1", "total 3000", "progress 0", "cancelled?",
                                      "status 3"}),
            controller_->Calls());
  EXPECT_FALSE(Exists("a.copy"));
  EXPECT_FALSE(Exists("b.copy"));
  EXPECT_FALSE(Exists("c.copy"));
}

TEST_F(CopyFilesCopy, CancelHalfWayRemovesThePartialFileAndKeepsEarlierOnes) {
  const std::string first = Make("first", 10);
  Make("second", 3 << 20);
  controller_->cancelAt = 4;  // first: 0, 10; second: 0, one chunk
  EXPECT_FALSE(CopyFiles({Pair("first", "first.copy"), Pair("second", "second.copy")},
                         controller_, true));
  EXPECT_EQ("status 3", controller_->Calls().back());
  EXPECT_EQ(first, ReadFile(dir_ / "first.copy"));
  EXPECT_FALSE(Exists("second.copy"));
}

TEST_F(CopyFilesCopy, CancelOntoAnExistingDestinationKeepsItWhole) {
  Make("source", 3 << 20);
  WriteFile(dir_ / "target", "old content");
  // The reports are 0 and then 1 MiB, so the cancel comes with 2 MiB still to copy. The
  // destination must not have been touched by then, or the old content could not survive.
  controller_->cancelAt = 2;  // after the first chunk
  EXPECT_FALSE(CopyFiles({Pair("source", "target")}, controller_, true));
  EXPECT_EQ("status 3", controller_->Calls().back());
  EXPECT_EQ("old content", ReadFile(dir_ / "target"));
}

TEST_F(CopyFilesCopy, CancelAfterAFailureKeepsTheFailure) {
  Make("present", 10);
  controller_->cancelAt = 1;
  EXPECT_FALSE(CopyFiles({Pair("missing", "x"), Pair("present", "y")}, controller_, true));
  // A cancelled job ends with status 3, but a failure that came earlier takes precedence over the
  // cancel.
  EXPECT_EQ("status 4", controller_->Calls().back());
}

TEST_F(CopyFilesCopy, BadPairsFailAloneAndLeaveNoPartialFile) {
  const std::string a = Make("a", 10);
  // Still present when the total is reported, which comes before the first progress report, and
  // gone when its own turn comes. The callback removes it on every report; Boost's remove just
  // returns false once the file no longer exists.
  Make("vanishing", 10);
  const std::string c = Make("c", 10);
  // The second source goes while the first file is copied.
  controller_->onProgress = [this](size_t) { boost::filesystem::remove(dir_ / "vanishing"); };
  EXPECT_FALSE(CopyFiles({Pair("a", "a.copy"), Pair("vanishing", "v.copy"),
                          Pair("a", "no-such-folder/a.copy"), Pair("c", "c.copy")},
                         controller_, true));
  EXPECT_EQ("status 4", controller_->Calls().back());
  EXPECT_EQ(a, ReadFile(dir_ / "a.copy"));
  EXPECT_EQ(c, ReadFile(dir_ / "c.copy"));
  EXPECT_FALSE(Exists("v.copy"));
  EXPECT_FALSE(Exists("no-such-folder"));
}

TEST_F(CopyFilesCopy, ReadOnlyDestinationFails) {
  // Permission bits do not hold root back, so the body runs unprivileged. The folder is opened to
  // everyone because that user has to create files in it.
  boost::filesystem::permissions(dir_.path(), boost::filesystem::all_all);
  const std::string report = Testing::RunUnprivileged([this] {
    std::string failures;
    boost::filesystem::create_directory(dir_ / "closed");
    const std::string content = Make("source", 10);
    WriteFile(dir_ / "read-only", "old");
    chmod((dir_ / "read-only").c_str(), 0444);
    chmod((dir_ / "closed").c_str(), 0555);
    // The writable pair comes last, so its success shows that the two refusals before it did not
    // stop the job.
    if (CopyFiles({Pair("source", "read-only"), Pair("source", "closed/copy"),
                   Pair("source", "copy")},
                  nullptr, true)) {
      failures += "copy reported success; ";
    }
    if (ReadFile(dir_ / "read-only") != "old") failures += "read-only file changed; ";
    if (Exists("closed/copy")) failures += "copy in a read-only folder; ";
    if (ReadFile(dir_ / "copy") != content) failures += "other pair not copied; ";
    chmod((dir_ / "closed").c_str(), 0755);
    return failures;
  });
  EXPECT_EQ("", report);
}

TEST_F(CopyFilesCopy, NullControllerStillReportsTheResult) {
  Make("source", 10);
  EXPECT_TRUE(CopyFiles({Pair("source", "copy")}, nullptr, true));
  EXPECT_TRUE(Exists("copy"));
  // Without a controller the return value is the only sign of failure.
  EXPECT_FALSE(CopyFiles({Pair("missing", "copy2")}, nullptr, true));
}

TEST_F(CopyFilesCopy, DetachedCopyOutlivesTheCallAndItsArguments) {
  const std::string content = Make("source", 10);
  std::promise<void> go;
  std::shared_future<void> goFuture = go.get_future().share();
  std::promise<void> blocked;
  // The first report signals the test and then waits for go, which holds the worker in the middle
  // of the copy. The signal is limited to report 1 because a promise can be set only once. The
  // wait happens inside AddProgress with the controller's mutex held, so Calls() must not be used
  // until go is set.
  controller_->onProgress = [goFuture, &blocked](size_t reports) {
    if (reports == 1) blocked.set_value();
    goFuture.wait();
  };
  {
    FilePairs pairs{Pair("source", "copy")};
    EXPECT_TRUE(CopyFiles(pairs, controller_, false));
    // The worker cannot get past its first report yet, so it has to finish the copy after the
    // caller's list has been emptied and destroyed.
    pairs.clear();
  }
  blocked.get_future().wait();
  EXPECT_EQ(2u, controller_->GetRefCount());  // the worker holds a reference of its own
  go.set_value();
  // Besides making the log complete, this wait keeps the promise that the callback captured by
  // reference alive until the last progress report is over.
  controller_->Ended().wait();
  EXPECT_EQ("status 2", controller_->Calls().back());
  EXPECT_EQ(content, ReadFile(dir_ / "copy"));
}

// Stands in for the platform copy: reports a file's size in steps of 1 GiB without copying.
class ReportInGigabytes : public detail::PlatformCopy {
 public:
  // Passes cumulative amounts, beginning with 0 and ending with exactly the size. For 5 GiB + 3
  // bytes that makes seven reports: 0 to 5 GiB in whole steps, then the size itself, since min
  // stops the last step from overshooting. An empty file gets the single report 0.
  int Copy(const std::string& from, const std::string&, platform::CopyProgressRoutine routine,
           void* context) override {
    const unsigned long long size = boost::filesystem::file_size(from);
    for (unsigned long long done = 0;; done = std::min(size, done + (1ULL << 30))) {
      if (routine(size, done, context) != platform::kCopyContinue) return platform::kCopyAborted;
      if (done == size) return 0;
    }
  }
};

TEST_F(CopyFilesCopy, SourcesOverFourGigabytesCountInFull) {
  // Cut to 32 bits this would be 1 GiB + 3, so a narrow counter anywhere on the way would show.
  // The ULL suffix matters, as 5 << 30 does not fit an int.
  const unsigned long long size = (5ULL << 30) + 3;
  {
    const int fd = open((dir_ / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_LE(0, fd);
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(size)));  // sparse: takes no room
    close(fd);
  }
  Make("small", 7);
  ReportInGigabytes fake;
  bool copied = false;
  {
    // The seam lasts only for this block. CopyFiles is told to wait, so the worker has finished
    // with the fake before the block ends, and the fake itself is declared earlier so that it
    // outlives the seam.
    const Testing::ScopedSeam<detail::ReplacePlatformCopy> seam(fake);
    copied = CopyFiles({Pair("huge", "huge.copy"), Pair("small", "small.copy")}, controller_, true);
  }
  EXPECT_TRUE(copied);
  EXPECT_EQ("total " + std::to_string(size + 7), controller_->Calls()[1]);
  EXPECT_EQ((std::vector<long long>{static_cast<long long>(size), 7}),
            SumsPerFile(controller_->Progress()));
}

// The platform copy itself.
class PlatformFileCopy : public ::testing::Test {
 protected:
  static int Continue(unsigned long long, unsigned long long, void*) {
    return platform::kCopyContinue;
  }
  int Copy(const std::string& from, const std::string& to) const {
    return platform::CopyFileWithProgress(dir_ / from, dir_ / to, Continue, nullptr);
  }
  TempDir dir_;
};

TEST_F(PlatformFileCopy, FailureHalfWayLeavesNoPartialFile) {
  WriteFile(dir_ / "source", std::string(3 << 20, 'x'));
  // The limit holds for the whole process, and an ordinary process cannot raise a lowered hard
  // limit again, so it is set in a child. The 3 MiB source is written before that, as it would
  // exceed the limit too.
  const std::string report = Testing::RunInChildProcess([this] {
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with EFBIG instead, and the copy has to handle that.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int error = Copy("source", "copy");
    // Error number and leftover file share one string, so the single comparison below fails for a
    // wrong error as well as for a partial file.
    return std::to_string(error) + (boost::filesystem::exists(dir_ / "copy") ? " left" : "");
  });
  EXPECT_EQ(std::to_string(EFBIG), report);
}

TEST_F(PlatformFileCopy, CopiesAcrossFileSystemsWithReadAndWrite) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/dev/shm/zelvan-test-XXXXXX";  // memory-backed: another file system
  if (mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const std::string other = pattern;
  // The shift binds tighter than the bitwise or, and the low bits of 3 MiB are zero, so the length
  // is 3 MiB + 7.
  const std::string content(3 << 20 | 7, 'y');
  WriteFile(dir_ / "source", content);
  std::vector<unsigned long long> reports;
  // The callback is passed as a plain function pointer, so the lambda captures nothing and reaches
  // the vector through the context pointer.
  const int error = platform::CopyFileWithProgress(
      dir_ / "source", other + "/copy",
      [](unsigned long long, unsigned long long transferred, void* data) {
        static_cast<std::vector<unsigned long long>*>(data)->push_back(transferred);
        return static_cast<int>(platform::kCopyContinue);
      },
      &reports);
  const std::string copied = ReadFile(other + "/copy");
  // The folder lies outside dir_, so it is removed here, before the checks and whatever they find.
  boost::filesystem::remove_all(other);
  EXPECT_EQ(0, error);
  EXPECT_EQ(content, copied);
  EXPECT_EQ((std::vector<unsigned long long>{0, 1 << 20, 2 << 20, 3 << 20, content.size()}),
            reports);
}

TEST_F(PlatformFileCopy, RefusesWhatCannotBeCopiedWithoutHarm) {
  WriteFile(dir_ / "source", "content");
  ASSERT_EQ(0, mkfifo((dir_ / "pipe").c_str(), 0600));
  boost::filesystem::create_directory(dir_ / "folder");
  // Opening the destination for truncation would empty the source here, so the next line checks
  // that its content survived.
  EXPECT_EQ(EINVAL, Copy("source", "source"));
  EXPECT_EQ("content", ReadFile(dir_ / "source"));
  EXPECT_EQ(EINVAL, Copy("pipe", "from-pipe"));  // at once: no writer is waited for
  // ENXIO is what a non-blocking open for writing gives on a pipe that has no reader.
  EXPECT_EQ(ENXIO, Copy("source", "pipe"));      // nor a reader
  EXPECT_EQ(EISDIR, Copy("folder", "from-folder"));
  EXPECT_EQ(ENOENT, Copy("missing", "from-missing"));
  EXPECT_FALSE(boost::filesystem::exists(dir_ / "from-pipe"));
  EXPECT_TRUE(boost::filesystem::exists(dir_ / "pipe"));
  EXPECT_FALSE(boost::filesystem::exists(dir_ / "from-folder"));
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : boost::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted to compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// The library's three ways of copying a file, all over the one platform copy: each copies the
// file "file" of the folder `from` into the folder `to`.
struct CopyWay {
  // Also becomes part of the folder names built by Folders, so it must differ between entries and
  // contain no slash.
  const char* name;
  std::function<bool(const std::string& from, const std::string& to)> copy;
  bool resultOnFailure;  // a folder copy passes over a file it cannot copy
};

const CopyWay kCopyWays[] = {
    {"ioPath::copy_file",
     [](const std::string& from, const std::string& to) {
       return ioPath::copy_file(ioPath(from + "/file"), ioPath(to + "/file"));
     },
     false},
    {"CopyDir",
     [](const std::string& from, const std::string& to) {
       return CopyDir(ioPath(from), ioPath(to));
     },
     true},
    {"CopyFiles",
     [](const std::string& from, const std::string& to) {
       return CopyFiles({{ioPath(from + "/file"), ioPath(to + "/file")}}, nullptr, true);
     },
     false},
};

class EveryCopy : public ::testing::Test {
 protected:
  // A source folder holding "file" and a destination folder under `root` whose "file" holds
  // something else.
  std::pair<std::string, std::string> Folders(const std::string& root, const std::string& way,
                                              const std::string& content) const {
    // The source is always under dir_ and only the destination follows root, so the caller decides
    // whether the copy crosses file systems.
    const std::string from = dir_ / ("from-" + way);
    const std::string to = root + "/to-" + way;
    boost::filesystem::create_directories(from);
    boost::filesystem::create_directories(to);
    WriteFile(from + "/file", content);
    // The two modes differ on purpose: afterwards the bits tell whether the file has the source's
    // mode or kept that of the old destination.
    chmod((from + "/file").c_str(), 0640);
    WriteFile(to + "/file", "old content");
    chmod((to + "/file").c_str(), 0600);
    return {from, to};
  }
  TempDir dir_;
};

TEST_F(EveryCopy, ReplacesAnExistingFileOnAnotherFileSystem) {
  char pattern[] = "/dev/shm/zelvan-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const std::string other = pattern;
  struct stat here {}, there {};
  stat(dir_.path().c_str(), &here);
  stat(other.c_str(), &there);
  // On a single file system the copy would not cross a boundary and the test would prove nothing.
  // The folder is removed first because GTEST_SKIP returns from the test.
  if (here.st_dev == there.st_dev) {
    boost::filesystem::remove_all(other);
    GTEST_SKIP() << "the temporary folder and /dev/shm are one file system";
  }
  const std::string content((3 << 20) + 7, 'n');
  // umask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
  // leaves 0640 as it is, while 077 would make it 0600.
  const mode_t mask = umask(0);
  umask(mask);
  for (const CopyWay& way : kCopyWays) {
    SCOPED_TRACE(way.name);
    const auto [from, to] = Folders(other, way.name, content);
    EXPECT_TRUE(way.copy(from, to));
    EXPECT_EQ(content.size(), boost::filesystem::file_size(to + "/file"));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MiB.
    EXPECT_TRUE(ReadFile(to + "/file") == content);
    struct stat copied {};
    stat((to + "/file").c_str(), &copied);
    EXPECT_EQ(0640u & ~mask, copied.st_mode & 0777);  // the source's bits, as a plain copy has
    EXPECT_EQ(std::vector<std::string>{"file"}, Entries(to));
  }
  boost::filesystem::remove_all(other);
}

TEST_F(EveryCopy, FailureHalfWayLeavesTheExistingFileAsItWas) {
  std::vector<std::pair<std::string, std::string>> folders;
  // All folders are prepared before the child sets its limit, because writing the 3 MiB sources
  // would run into it. Entry i belongs to kCopyWays[i], which the loop in the child relies on.
  for (const CopyWay& way : kCopyWays) {
    folders.push_back(Folders(dir_.path(), way.name, std::string(3 << 20, 'n')));
  }
  const std::string report = Testing::RunInChildProcess([&folders] {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1 << 20, 1 << 20};  // the copy fails after its first chunk
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string failures;
    for (size_t i = 0; i < folders.size(); ++i) {
      const CopyWay& way = kCopyWays[i];
      const auto& [from, to] = folders[i];
      if (way.copy(from, to) != way.resultOnFailure) failures += std::string(way.name) + " result; ";
      if (ReadFile(to + "/file") != "old content") failures += std::string(way.name) + " target; ";
      // Anything besides "file" would be a temporary or partial copy left behind by the failed
      // attempt.
      if (Entries(to) != std::vector<std::string>{"file"}) {
        failures += std::string(way.name) + " left a partial copy; ";
      }
    }
    return failures;
  });
  EXPECT_EQ("", report);
}

TEST_F(PlatformFileCopy, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  WriteFile(dir_ / "source", "new");
  WriteFile(dir_ / "named", "old");
  // A relative link target is resolved from the link's own folder, so this names the file beside
  // it whatever the working directory is.
  boost::filesystem::create_symlink("named", dir_ / "link");
  // Replacing the path as given would turn the link into a plain file and leave "named" old; the
  // checks below rule out both.
  EXPECT_EQ(0, Copy("source", "link"));
  EXPECT_TRUE(boost::filesystem::is_symlink(dir_ / "link"));
  EXPECT_EQ("new", ReadFile(dir_ / "named"));
}

}  // namespace
