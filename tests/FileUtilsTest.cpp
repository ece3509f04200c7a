/*
 * Exercises the file helpers on a real file system and checks both their return values and what is
 * left on disk. Tests that need files build small trees below a temporary folder of their own.
 * Conditions outside the tree are staged: TMPDIR is replaced and put back, a helper program is
 * started with a chosen first argument, and permission failures are provoked inside
 * RunUnprivileged, which hands its findings back as text.
 */
#include "Core/Interfaces/FileUtils.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program; the variable passes the environment on to the
// spawned helper.
extern char** environ;

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::ReadFile;
using Zelvan::Testing::RunUnprivileged;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

class FileUtilsFiles : public ::testing::Test {
 protected:
  ioPath At(const std::string& relative) const { return ioPath(dir_ / relative); }
  void MakeDirs(const std::string& relative) const {
    boost::filesystem::create_directories(dir_ / relative);
  }
  TempDir dir_;
};

TEST_F(FileUtilsFiles, FileExistsForFilesAndFolders) {
  WriteFile(dir_ / "file", "x");
  EXPECT_TRUE(FileExists(At("file")));
  EXPECT_TRUE(FileExists(ioPath(dir_.path())));
  EXPECT_FALSE(FileExists(At("missing")));
  // Here the system reports "not a directory" instead of "no such file"; that too has to read as
  // absent and not as an error.
  EXPECT_FALSE(FileExists(At("file/below-a-file")));
}

TEST_F(FileUtilsFiles, RemoveFileRemovesOnlyRegularFiles) {
  MakeDirs("folder");
  WriteFile(dir_ / "file", "x");
  EXPECT_FALSE(RemoveFile(At("folder")));
  EXPECT_TRUE(At("folder").is_directory());
  EXPECT_FALSE(RemoveFile(At("missing")));
  // The doubled slash must still lead to the file.
  EXPECT_TRUE(RemoveFile(ioPath(dir_.path() + "//file")));
  EXPECT_FALSE(At("file").exists());
}

TEST_F(FileUtilsFiles, RemoveDirRemovesWholeTreesOnly) {
  WriteFile(dir_ / "file", "x");
  MakeDirs("empty");
  MakeDirs("tree/a/b");
  WriteFile(dir_ / "tree/a/b/file", "x");
  EXPECT_FALSE(RemoveDir(At("file")));
  EXPECT_TRUE(At("file").exists());
  EXPECT_FALSE(RemoveDir(At("missing")));
  EXPECT_TRUE(RemoveDir(At("empty")));
  EXPECT_TRUE(RemoveDir(At("tree")));
  EXPECT_FALSE(At("empty").exists());
  EXPECT_FALSE(At("tree").exists());
}

TEST_F(FileUtilsFiles, CopyDirRefusesWhatItCannotStartWith) {
  WriteFile(dir_ / "file", "x");
  MakeDirs("from");
  EXPECT_FALSE(CopyDir(At("missing"), At("to1")));
  EXPECT_FALSE(CopyDir(At("file"), At("to2")));
  // The parent of the target has to exist already; CopyDir fails and does not create "no-parent".
  EXPECT_FALSE(CopyDir(At("from"), At("no-parent/to3")));
  EXPECT_FALSE(CopyDir(At("from"), At("file")));  // `to` is a file: the copy into it fails
  EXPECT_FALSE(At("to1").exists());
  EXPECT_FALSE(At("to2").exists());
  EXPECT_FALSE(At("no-parent").exists());
}

TEST_F(FileUtilsFiles, CopyDirRecreatesEveryDepthAndOverwrites) {
  MakeDirs("from/a/b/c");
  WriteFile(dir_ / "from/top", "top");
  WriteFile(dir_ / "from/a/b/c/deep", "deep");
  MakeDirs("from/a/empty");
  // The target exists beforehand, so this is a merge: "top" is overwritten, "kept" has no
  // counterpart in the source and stays.
  MakeDirs("to/a");
  WriteFile(dir_ / "to/top", "old top");
  WriteFile(dir_ / "to/a/kept", "kept");

  ASSERT_TRUE(CopyDir(At("from"), At("to")));
  EXPECT_EQ("top", ReadFile(dir_ / "to/top"));
  EXPECT_EQ("deep", ReadFile(dir_ / "to/a/b/c/deep"));
  EXPECT_TRUE(At("to/a/empty").is_directory());
  EXPECT_EQ("kept", ReadFile(dir_ / "to/a/kept"));
  EXPECT_EQ("top", ReadFile(dir_ / "from/top"));
}

TEST_F(FileUtilsFiles, CopyDirFollowsLinkedFoldersButNotBackIntoItsOwnTree) {
  MakeDirs("outside");
  WriteFile(dir_ / "outside/linked", "linked");
  MakeDirs("from/sub");
  WriteFile(dir_ / "from/sub/file", "file");
  // "up" leads back to the root of the copy, so following it would descend through sub/up/sub/up
  // without end. "out" leads elsewhere and is copied as a real folder. Skipping "up" does not
  // count as a failure.
  boost::filesystem::create_directory_symlink(dir_ / "from", dir_ / "from/sub/up");
  boost::filesystem::create_directory_symlink(dir_ / "outside", dir_ / "from/out");

  ASSERT_TRUE(CopyDir(At("from"), At("to")));
  EXPECT_EQ("file", ReadFile(dir_ / "to/sub/file"));
  EXPECT_EQ("linked", ReadFile(dir_ / "to/out/linked"));
  EXPECT_FALSE(At("to/sub/up").exists());
}

TEST_F(FileUtilsFiles, CopyDirIntoItselfEndsAndKeepsTheContent) {
  MakeDirs("tree/sub");
  WriteFile(dir_ / "tree/sub/file", "file");
  // The target appears inside the tree being read, so a copy that also took in its own output
  // would go on to copy/copy and deeper.
  ASSERT_TRUE(CopyDir(At("tree"), At("tree/copy")));
  EXPECT_EQ("file", ReadFile(dir_ / "tree/copy/sub/file"));
  EXPECT_FALSE(At("tree/copy/copy").exists());

  // Source and target are the same files here; opening one for writing before reading it would
  // empty it.
  ASSERT_TRUE(CopyDir(At("tree"), At("tree")));
  EXPECT_EQ("file", ReadFile(dir_ / "tree/sub/file"));
}

TEST(FileUtilsTempDir, EachCallMakesAFreshEmptyFolder) {
  const ioPath first = GenerateTempDir();
  const ioPath second = GenerateTempDir();
  EXPECT_NE(first, second);
  for (const ioPath& dir : {first, second}) {
    EXPECT_EQ(ioPath::temp_directory_path(), dir.parent_path());
    EXPECT_EQ(36u, dir.filename().utf8string().size());
    EXPECT_TRUE(dir.is_directory());
    EXPECT_TRUE(boost::filesystem::is_empty(dir.utf8string()));
    // A count of one is the folder itself, which confirms that nothing was in it. The call also
    // cleans up, as no TempDir owns this folder.
    EXPECT_EQ(1u, dir.remove_all());
  }
}

TEST(FileUtilsTempDir, FailureIsALogicErrorWithTheCallStack) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  const char* saved = std::getenv("TMPDIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // the pointer serves only to tell whether the variable was set.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("TMPDIR", (dir / "file").c_str(), 1);  // not a folder
  try {
    GenerateTempDir();
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::logic_error& e) {
    const std::string what = e.what();
    // Position 0 ties the message to the start of the text; the call stack follows the line break
    // and has to name the throwing function.
    EXPECT_EQ(0u, what.find("Unable to create temp dirrectory\n")) << what;
    EXPECT_NE(std::string::npos, what.find("GenerateTempDir")) << what;
  }
  // The environment belongs to the whole process, so later tests would inherit the unusable value.
  // A variable that was unset is removed again, since an empty one is not the same.
  if (saved != nullptr) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// Takes over the descriptor and closes it. Reading ends when read returns 0, which for a pipe
// happens once every write end is closed, or when it fails. A read may deliver less than the
// buffer holds, hence the append of exactly n bytes.
std::string ReadAllAndClose(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  close(fd);
  return text;
}

// Runs the helper program with the given first argument and returns what it prints.
std::string RunPrintApplicationDir(const std::string& firstArgument) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the write end of the pipe, and the read end is closed
  // because only the parent reads.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // argv takes pointers to writable, null-terminated characters, which a const string does not
  // offer.
  std::vector<char> argument(firstArgument.begin(), firstArgument.end());
  argument.push_back('\0');
  char* argv[] = {argument.data(), nullptr};
  pid_t pid = 0;
  // The program to run and its argv[0] are independent: the path is fixed here while the child
  // sees whatever first argument the test chose.
  const int spawned = posix_spawn(&pid, PRINT_APPLICATION_DIR, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading, or the end of the output would never arrive.
  // If spawning failed, no writer is left and the read returns at once, so that error can wait
  // until both descriptors are closed.
  close(fds[1]);
  const std::string output = ReadAllAndClose(fds[0]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  int status = 0;
  // Collects the finished child. Waiting before reading could hang, as a child blocks once the
  // pipe is full.
  waitpid(pid, &status, 0);
  return output;
}

TEST(FileUtilsApplicationDir, FolderOfTheFirstArgumentAsTheProgramWasStarted) {
  const std::string program = PRINT_APPLICATION_DIR;
  // The folder is taken from the text of the first argument alone: a bare program name gives an
  // empty folder, and "relative/dir" comes back as it is, wherever the program really lies.
  EXPECT_EQ(ioPath(program).parent_path().utf8string(), RunPrintApplicationDir(program));
  EXPECT_EQ("", RunPrintApplicationDir(ioPath(program).filename().utf8string()));
  EXPECT_EQ("relative/dir", RunPrintApplicationDir("relative/dir/program"));
}

TEST(FileUtilsApplicationDir, ThisProcessWasStartedByItsFullPath) {
  // The link names the running binary. The other side is made canonical so that both are resolved
  // paths.
  EXPECT_EQ(ioPath(boost::filesystem::read_symlink("/proc/self/exe")).parent_path(),
            GetApplicationDir().canonical_path());
}

TEST(FileUtilsFileLists, GroupedByFolderInPathOrderEachFileOnce) {
  // Folders come out sorted, c before d, while files within a folder keep their input order, b
  // before a. "d//b" equals "d/b" and is dropped as a duplicate.
  const std::vector<ioPath> files{ioPath("d/b"), ioPath("c/x"), ioPath("d/a"), ioPath("d//b")};
  const auto grouped = MakeDirectoryToFileListMap(files);
  ASSERT_EQ(2u, grouped.size());
  auto it = grouped.begin();
  EXPECT_EQ(ioPath("c"), it->first);
  EXPECT_EQ(std::vector<ioPath>{ioPath("c/x")}, it->second);
  ++it;
  EXPECT_EQ(ioPath("d"), it->first);
  EXPECT_EQ((std::vector<ioPath>{ioPath("d/b"), ioPath("d/a")}), it->second);
  EXPECT_TRUE(MakeDirectoryToFileListMap({}).empty());
}

TEST_F(FileUtilsFiles, DirectorySuffixAddedOnlyWhenMissingAndPresentOnDisk) {
  MakeDirs("with/Data");
  MakeDirs("without");
  EXPECT_EQ(At("with/Data"), AddDirectorySuffixIfRequired(At("with"), "Data"));
  // The path already ends in the suffix apart from letter case, so no second element is added.
  EXPECT_EQ(At("with/Data"), AddDirectorySuffixIfRequired(At("with/Data"), "data"));
  EXPECT_EQ(At("without"), AddDirectorySuffixIfRequired(At("without"), "Data"));
}

TEST(FileUtilsSuffix, RemovedInAnyLetterCase) {
  EXPECT_EQ(ioPath("a/b"), RemoveDirectorySuffixIfRequired(ioPath("a/b/Data"), "data"));
  EXPECT_EQ(ioPath("a/b"), RemoveDirectorySuffixIfRequired(ioPath("a/b"), "data"));
  // The suffix has to match a whole path element; "datas" merely starts with it.
  EXPECT_EQ(ioPath("a/datas"), RemoveDirectorySuffixIfRequired(ioPath("a/datas"), "data"));
}

// Turns the expected exception into a value that can go into the report; an exception of another
// type passes through.
template <class F>
bool ThrowsFilesystemError(F f) {
  try {
    f();
  } catch (const boost::filesystem::filesystem_error&) {
    return true;
  }
  return false;
}

TEST_F(FileUtilsFiles, UnreadableFoldersFollowEachFunctionsPolicy) {
  // Permission bits do not hold back root, so the checks run without privileges. The folder is
  // opened to everyone first so that the callback can create its files there.
  boost::filesystem::permissions(dir_.path(), boost::filesystem::all_all);
  const std::string report = RunUnprivileged([this] {
    std::string failures;
    // Collects the names of failed checks instead of stopping at the first; an empty text at the
    // end means that all of them held.
    auto expect = [&failures](bool ok, const char* what) {
      if (!ok) failures += std::string(what) + "; ";
    };
    MakeDirs("closed");
    WriteFile(dir_ / "closed/file", "x");
    MakeDirs("tree/sub/inner");
    WriteFile(dir_ / "tree/sub/inner/file", "x");
    WriteFile(dir_ / "tree/top", "x");
    // Without search permission on the folder, the system cannot say whether an entry exists. That
    // is neither yes nor no, so the existence and removal calls below have to throw.
    chmod((dir_ / "closed").c_str(), 0);
    chmod((dir_ / "tree/sub").c_str(), 0500);  // listable, but its entries cannot be removed
    MakeDirs("copy-from/locked");
    chmod((dir_ / "copy-from/locked").c_str(), 0);

    const ioPath inClosed = At("closed/file");
    expect(ThrowsFilesystemError([&] { inClosed.exists(); }), "exists throws");
    expect(ThrowsFilesystemError([&] { FileExists(inClosed); }), "FileExists throws");
    expect(ThrowsFilesystemError([&] { RemoveFile(inClosed); }), "RemoveFile throws");
    expect(ThrowsFilesystemError([&] { RemoveDir(At("closed/x")); }), "RemoveDir throws");
    // Unlike the calls above, file_size reports the same obstacle as a size of 0.
    expect(inClosed.file_size() == 0, "file_size 0");
    // Where the failure occurs decides its form: an unreadable source folder throws, an unreadable
    // folder further down makes CopyDir return false.
    expect(ThrowsFilesystemError([&] { CopyDir(At("closed"), At("copy1")); }),
           "CopyDir of an unreadable folder throws");
    expect(!CopyDir(At("copy-from"), At("copy2")), "CopyDir of an unreadable subfolder fails");
    expect(!RemoveDir(At("tree")), "RemoveDir of a protected tree fails");
    expect(At("tree/sub/inner").exists(), "what could not be removed stays");
    // Access is given back so that the tree can be deleted after the test.
    chmod((dir_ / "closed").c_str(), 0700);
    chmod((dir_ / "tree/sub").c_str(), 0700);
    chmod((dir_ / "copy-from/locked").c_str(), 0700);
    return failures;
  });
  EXPECT_EQ("", report);
}

}  // namespace
