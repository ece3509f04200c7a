/*
 * Checks the lookup of a process by executable name and command-line text, first against real
 * child processes and then against a fake process table. The real ones are copies of /bin/sleep
 * started under chosen names from a temporary folder; they cover name matching, the choice between
 * equal names, unusual bytes, deleted executables and leaked descriptors. The fake table is
 * swapped in for one call at a time and covers failures that are hard to provoke, such as an
 * unreadable process list or command line. Found paths and ids are added to the caller's vectors,
 * so some tests begin with entries that must survive.
 */
#include "Core/Interfaces/OsUtils.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/exception/get_error_info.hpp>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/linux/ProcessTable.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Description = boost::error_info<TagDescription, std::string>;
using CallStack = boost::error_info<TagCallStack, std::string>;
using Zelvan::Testing::LogCapture;
using Zelvan::Testing::TempDir;

// A copy of sleep under a name of the test's choosing, so that the process's executable has
// that name; killed and reaped when the object goes.
class Helper {
 public:
  // argument0 is independent of the executable's name, so a test can put any text into the command
  // line. "600" keeps sleep running for ten minutes, longer than a test needs, and also serves as
  // command-line text to search for.
  Helper(const std::string& executable, const std::string& argument0) {
    std::vector<std::string> arguments = {argument0, "600"};
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers. They stay valid because the vector of strings is
    // not changed after this loop.
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    // posix_spawn returns once the new program runs, so its executable is already the copy.
    if (posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      // Throwing from the constructor means the destructor does not run. That matters because kill
      // with pid 0 would signal the test's whole process group.
      throw std::runtime_error("cannot start " + executable);
    }
  }
  ~Helper() {
    kill(pid_, SIGKILL);
    // Without the wait the killed child would stay in the process list as a zombie while later
    // tests search it.
    waitpid(pid_, nullptr, 0);
  }
  // A copy would kill and wait for the same process a second time.
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  unsigned long id() const { return static_cast<unsigned long>(pid_); }

 private:
  pid_t pid_ = 0;
};

class ProcessDiscovery : public ::testing::Test {
 protected:
  // A runnable copy of sleep in the temporary folder.
  std::string Executable(const std::string& name) {
    const std::string path = dir / name;
    Testing::WriteFile(path, Testing::ReadFile("/bin/sleep"));
    // The copy needs the execute permission before posix_spawn can start it.
    chmod(path.c_str(), 0755);
    return path;
  }

  // Helpers are locals of the test bodies, so their processes are killed before this folder object
  // is destroyed.
  TempDir dir;
};

TEST_F(ProcessDiscovery, MatchesWhenTheQueryContainsTheWholeExecutableNameInAnyCase) {
  Helper viewer(Executable("ZvViewer.exe"), "ZvViewer.exe");
  Helper shortName(Executable("vq.exe"), "vq.exe");
  // The literal is split because the c of "cran" is a hex digit and would otherwise be read as
  // part of the \x89 escape.
  Helper accented(Executable("Zv\xC3\x89" "cran.bin"), "Zv\xC3\x89" "cran.bin");  // ZvÉcran.bin
  // The query has to contain the name, not the other way round: "zvq.exe" holds "vq.exe" from its
  // second character on, while "zvviewer" is shorter than "ZvViewer.exe" and cannot hold it.
  const std::map<std::string, bool> cases = {
      {"ZvViewer.exe", true},
      {"zvviewer.exe", true},
      {"ZVVIEWER.EXE", true},
      {"/opt/tools/ZvViewer.exe --flag", true},
      {"zvviewer", false},        // a prefix of the name
      {"zvviewer.ex", false},
      {"zvq.exe", true},          // contains vq.exe
      {"ZV\xC3\x89" "CRAN.BIN", true},
      {"zv\xC3\xA9" "cran.bin", false},  // only A to Z are folded, not É to é
  };
  for (const auto& [query, expected] : cases) {
    // An empty second argument puts no condition on the command line.
    EXPECT_EQ(expected, IsProcessRunning(query, "")) << query;
  }
}

TEST_F(ProcessDiscovery, ReportsImagePathAndIdOnceAfterRepeatedCalls) {
  const std::string executable = Executable("ZvReport.bin");
  Helper helper(executable, "ZvReport.bin");
  std::vector<std::string> paths = {"/kept/from/before"};
  std::vector<unsigned long> ids = {1};
  ASSERT_TRUE(IsProcessRunning("zvreport.bin", "", paths, ids));
  // Finds the same process again, this time with a command-line condition that sleep's argument
  // fulfils. Its path and id must not be added twice, and the entries from before stay in front.
  ASSERT_TRUE(IsProcessRunning("ZvReport.bin", "600", paths, ids));
  EXPECT_EQ((std::vector<std::string>{"/kept/from/before", executable}), paths);
  EXPECT_EQ((std::vector<unsigned long>{1, helper.id()}), ids);
}

TEST_F(ProcessDiscovery, TestsOnlyTheFirstListedProcessForTheCommandLineText) {
  const std::string executable = Executable("ZvTwin.bin");
  Helper one(executable, "ZvTwin.bin --marker=one");
  Helper two(executable, "ZvTwin.bin --marker=two");
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  ASSERT_TRUE(IsProcessRunning("ZvTwin.bin", "", paths, ids));
  ASSERT_EQ(1u, ids.size());
  // The listing order need not be the starting order, so the first query finds out which of the
  // two is tested.
  const bool oneIsFirst = ids[0] == one.id();
  // The argument 600 follows the marker after one blank, so this text also spans the border
  // between two arguments.
  const std::string firstMarker = oneIsFirst ? "--marker=one 600" : "--marker=two 600";
  const std::string secondMarker = oneIsFirst ? "--marker=two" : "--marker=one";
  EXPECT_TRUE(IsProcessRunning("ZvTwin.bin", firstMarker));
  // The other process does carry this marker, but a second process of the same name is not
  // consulted.
  EXPECT_FALSE(IsProcessRunning("ZvTwin.bin", secondMarker));
  EXPECT_FALSE(IsProcessRunning("ZvTwin.bin", "--MARKER=ONE"));  // case counts here
}

TEST_F(ProcessDiscovery, FindsNothingForAnEmptyOrUnknownName) {
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  EXPECT_FALSE(IsProcessRunning("", "", paths, ids));
  EXPECT_FALSE(IsProcessRunning("no-such-program-zv.exe", "", paths, ids));
  EXPECT_TRUE(paths.empty());
  EXPECT_TRUE(ids.empty());
}

TEST_F(ProcessDiscovery, TakesAnyBytesAndLongTextsAsQueries) {
  Helper helper(Executable("ZvBytes.bin"), std::string("ZvBytes.bin \xFF\xFE"));
  // The explicit length keeps the NUL inside the string: 11 characters of the name, the NUL and 4
  // of "tail" make 16.
  const std::string nul("ZvBytes.bin\0tail", 16);
  const std::string big(100 * 1024, 'x');
  EXPECT_TRUE(IsProcessRunning("ZvBytes.bin", "\xFF\xFE"));
  EXPECT_TRUE(IsProcessRunning(nul, ""));
  // The command line contains "ZvBytes.bin", so a search text cut off at its NUL would match. The
  // false answer shows that the full 16 bytes count.
  EXPECT_FALSE(IsProcessRunning("ZvBytes.bin", nul));
  // The name sits between two runs of 100 KiB, so it is found only if a query of over 200 KiB is
  // searched without being cut.
  EXPECT_TRUE(IsProcessRunning(big + "ZvBytes.bin" + big, ""));
  EXPECT_FALSE(IsProcessRunning("ZvBytes.bin", big));
  // Neither argument is valid UTF-8; the call must simply find no match.
  EXPECT_FALSE(IsProcessRunning("\xC0\x80\xED\xA0\x80", "\xFF"));
}

TEST_F(ProcessDiscovery, FindsAProcessWhoseExecutableWasDeletedOrReplaced) {
  // What happens to the executable after its process started.
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
      {"ZvDeleted.bin", [](const std::string& file) { unlink(file.c_str()); }},
      {"ZvReplaced.bin",
       [](const std::string& file) {
         // The new file is written beside the old one and renamed over it, since Linux refuses to
         // write to a program that is running. The process keeps the old file, which no longer has
         // a name.
         Testing::WriteFile(file + ".new", "#!/bin/sh\n");
         rename((file + ".new").c_str(), file.c_str());
       }},
      {"ZvKept (deleted)", [](const std::string&) {}},  // a name that truly ends so
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    const std::string executable = Executable(name);
    Helper helper(executable, name);
    // Must come after the helper has started. Linux then adds " (deleted)" to the path it reports
    // for the process, yet the original path is expected; the third case has that ending in its
    // real name and must keep it.
    change(executable);
    std::vector<std::string> paths;
    std::vector<unsigned long> ids;
    EXPECT_TRUE(IsProcessRunning(name, "600", paths, ids));
    EXPECT_EQ(std::vector<std::string>{executable}, paths);
    EXPECT_EQ(std::vector<unsigned long>{helper.id()}, ids);
  }
}

// The count includes "." and ".." and the descriptor of the listing itself. These are the same in
// each call, so only the difference between two counts has a meaning.
int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

TEST_F(ProcessDiscovery, LeavesNoDescriptorOpen) {
  Helper helper(Executable("ZvFd.bin"), "ZvFd.bin");
  const int before = OpenDescriptors();
  // The three calls end in different ways: a full match, a name whose command line does not match,
  // and no matching name.
  EXPECT_TRUE(IsProcessRunning("ZvFd.bin", "ZvFd"));
  EXPECT_FALSE(IsProcessRunning("ZvFd.bin", "absent text"));
  EXPECT_FALSE(IsProcessRunning("no-such-program-zv.exe", ""));
  EXPECT_EQ(before, OpenDescriptors());
}

// A process table of the test's own making.
struct FakeProcess {
  unsigned long id;
  std::string path;  ///< empty: the executable cannot be read
  std::string commandLine;
  // Nonzero makes ReadCommandLine fail with this code and report failedStep; commandLine is then
  // not handed out.
  int commandLineError = 0;
  platform::CommandLineStep failedStep = platform::CommandLineStep::Open;
};

class FakeTable : public platform::ProcessTable {
 public:
  explicit FakeTable(std::vector<FakeProcess> processes, bool listable = true)
      : processes_(std::move(processes)), listable_(listable) {}

  // Adds to the vector without clearing it. With listable_ false it fails before adding anything.
  bool ListIds(std::vector<unsigned long>& ids) const override {
    if (!listable_) return false;
    for (const FakeProcess& process : processes_) ids.push_back(process.id);
    return true;
  }
  bool ReadImagePath(unsigned long id, std::string& path) const override {
    const FakeProcess& process = Find(id);
    if (process.path.empty()) return false;
    path = process.path;
    return true;
  }
  // Returns 0 on success and leaves failed untouched; on an error it sets failed and leaves
  // commandLine untouched.
  int ReadCommandLine(unsigned long id, std::string& commandLine,
                      platform::CommandLineStep& failed) const override {
    const FakeProcess& process = Find(id);
    if (process.commandLineError != 0) {
      failed = process.failedStep;
      return process.commandLineError;
    }
    commandLine = process.commandLine;
    return 0;
  }

 private:
  const FakeProcess& Find(unsigned long id) const {
    for (const FakeProcess& process : processes_) {
      if (process.id == id) return process;
    }
    // Reached only when an id is asked for that is not in the table.
    throw std::logic_error("unknown id");
  }

  std::vector<FakeProcess> processes_;
  bool listable_;
};

bool Running(const FakeTable& table, const std::string& name, const std::string& part,
             std::vector<std::string>& paths, std::vector<unsigned long>& ids) {
  // The fake table is in place for this one call and taken out again on return, also when the call
  // throws.
  const Zelvan::Testing::ScopedSeam<platform::ReplaceProcessTable> seam(table);
  return IsProcessRunning(name, part, paths, ids);
}

TEST(ProcessDiscoveryFake, UnreadableProcessListThrowsWithDescriptionAndCallStack) {
  const FakeTable table({}, false);
  std::vector<std::string> paths = {"kept"};
  std::vector<unsigned long> ids;
  try {
    Running(table, "viewer.exe", "", paths, ids);
    FAIL() << "nothing thrown";
  } catch (const Exception& e) {
    EXPECT_EQ("Error execute EnumProcesses.", *boost::get_error_info<Description>(e));
    EXPECT_NE(nullptr, boost::get_error_info<CallStack>(e));
  }
  EXPECT_EQ(std::vector<std::string>{"kept"}, paths);
  EXPECT_TRUE(ids.empty());
}

// Process 0 has a matching name and comes before 9, so it would be the one reported if its id did
// not rule it out.
TEST(ProcessDiscoveryFake, SkipsProcessesWhoseExecutableCannotBeRead) {
  // 7 ended during the walk; 0 is no process.
  const FakeTable table({{7, "", ""}, {0, "/bin/viewer.exe", ""}, {9, "/opt/viewer.exe", "viewer"}});
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  EXPECT_TRUE(Running(table, "VIEWER.EXE", "", paths, ids));
  EXPECT_EQ(std::vector<std::string>{"/opt/viewer.exe"}, paths);
  EXPECT_EQ(std::vector<unsigned long>{9}, ids);
}

TEST(ProcessDiscoveryFake, JoinsCommandLineArgumentsWithBlanks) {
  // The NUL-terminated arguments take 7, 7 and 8 bytes, and one more NUL makes 23. The NULs
  // between arguments become blanks and one blank remains at the end, so "my file " is found and
  // the same text with two blanks is not.
  const FakeTable table({{5, "/bin/viewer", std::string("viewer\0--open\0my file\0\0", 23)}});
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  EXPECT_TRUE(Running(table, "viewer", "viewer --open my file ", paths, ids));
  EXPECT_FALSE(Running(table, "viewer", "my file  ", paths, ids));
}

TEST(ProcessDiscoveryFake, UnreadableCommandLineLogsItsStepAndCountsAsEmpty) {
  struct Case {
    platform::CommandLineStep step;
    int code;
    std::string line;
  };
  const std::vector<Case> cases = {
      {platform::CommandLineStep::Open, 13, "NtQueryInformationProcess failed. Error code: 13"},
      {platform::CommandLineStep::Read, 5, "ReadProcessMemory Parameters failed. Error code: 5"},
  };
  for (const Case& c : cases) {
    const FakeTable table({{4, "/bin/viewer", "", c.code, c.step}});
    std::vector<std::string> paths;
    std::vector<unsigned long> ids;
    LogCapture log;
    // With no text to look for, the process counts as found even though its command line could not
    // be read.
    EXPECT_TRUE(Running(table, "viewer", "", paths, ids));
    EXPECT_FALSE(Running(table, "viewer", "viewer", paths, ids));
    // One line for each of the two calls: the command line is read even when there is no text to
    // look for.
    EXPECT_EQ((std::vector<std::string>{c.line, c.line}), log.Messages(google::GLOG_ERROR));
    // The id comes from the first call; the second one, which finds nothing, adds none.
    EXPECT_EQ(std::vector<unsigned long>{4}, ids);
  }
}

}  // namespace
