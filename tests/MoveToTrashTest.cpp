#include "Core/Interfaces/MoveToTrash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include <boost/filesystem.hpp>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = boost::filesystem;
using Zelvan::ioPath;
using Zelvan::Core::MoveToTrash;
using Zelvan::Testing::LogCapture;
using Zelvan::Testing::ReadFile;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

// GIO reads the home and data folders once per process, so the whole suite shares one home:
// items under it lie on the home's device and go to its data folder's trash.
class MovingToTrash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new TempDir();
    setenv("HOME", home_->path().c_str(), 1);
    setenv("XDG_DATA_HOME", (*home_ / "data").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }

  void SetUp() override { fs::create_directories(work_); }
  void TearDown() override { fs::remove_all(work_); }

  static std::string Trash(const std::string& relative) { return *home_ / "data/Trash/" + relative; }
  // The original path that the trash-info record of `name` names.
  static std::string RecordedPath(const std::string& name) {
    const std::string record = ReadFile(Trash("info/" + name + ".trashinfo"));
    const size_t begin = record.find("\nPath=");
    if (begin == std::string::npos) return "<no Path line>";
    return record.substr(begin + 6, record.find('\n', begin + 6) - begin - 6);
  }

  static TempDir* home_;
  const std::string work_ = *home_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TempDir* MovingToTrash::home_ = nullptr;

TEST_F(MovingToTrash, MovesFilesAndFoldersWithTheirOriginalPath) {
  struct Case {
    std::string name;
    bool folder;
    std::string written;  // how the caller writes the path, from the folder of the item
  };
  const Case cases[] = {
      {"plain.txt", false, "plain.txt"},
      {"doubled.txt", false, "/doubled.txt"},
      {"tree", true, "tree"},
      {"trailing", true, "trailing/"},
      {"both", true, "/both//"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string original = work_ + "/" + c.name;
    if (c.folder) {
      fs::create_directories(original + "/inner");
      WriteFile(original + "/inner/kept.txt", "inner");
    } else {
      WriteFile(original, "content of " + c.name);
    }

    EXPECT_TRUE(MoveToTrash(ioPath(work_ + "/" + c.written)));

    EXPECT_FALSE(fs::exists(original));
    if (c.folder) {
      EXPECT_EQ("inner", ReadFile(Trash("files/" + c.name + "/inner/kept.txt")));
    } else {
      EXPECT_EQ("content of " + c.name, ReadFile(Trash("files/" + c.name)));
    }
    EXPECT_EQ(original, RecordedPath(c.name));
  }
}

TEST_F(MovingToTrash, NothingThereGivesFalseWithoutALogLine) {
  WriteFile(work_ + "/file.txt", "kept");
  LogCapture log;
  const std::string paths[] = {
      "",
      work_ + "/missing.txt",
      work_ + "/file.txt/",  // a file written as a folder
      work_ + std::string("\0/file.txt", 10),  // the text before the NUL is the folder
  };
  for (const std::string& path : paths) EXPECT_FALSE(MoveToTrash(ioPath(path))) << path;
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ("kept", ReadFile(work_ + "/file.txt"));
  EXPECT_FALSE(fs::exists(Trash("files/" + fs::path(work_).filename().string())));
}

TEST_F(MovingToTrash, FailedMoveLogsTheCodeAndKeepsTheItem) {
  WriteFile(work_ + "/stays.txt", "kept");
  // A file where the trash keeps its records: the record cannot be written, so nothing moves.
  fs::create_directories(Trash(""));
  fs::remove_all(Trash("info"));
  WriteFile(Trash("info"), "");

  LogCapture log;
  EXPECT_FALSE(MoveToTrash(ioPath(work_ + "/stays.txt")));
  fs::remove(Trash("info"));

  EXPECT_EQ("kept", ReadFile(work_ + "/stays.txt"));
  const auto lines = log.Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(google::GLOG_ERROR, lines[0].severity);
  EXPECT_EQ("MoveToTrash.cpp", lines[0].file);
  EXPECT_THAT(lines[0].message, ::testing::MatchesRegex("Moving to trash failed with code:[0-9]+"));
}

}  // namespace
