/*
 * Checks where the library looks for the executable's folder, its data and the font configuration,
 * comparing results with paths resolved by the system's own realpath. Two pieces of process-wide
 * state are changed on the way, the current folder and XDG_DATA_DIRS, and both are put back so
 * that later tests start from the same ground. Real folders and links come from a TempDir, which
 * lets the tests tell a canonical path from one returned as given.
 */
#include "Core/Interfaces/AppLocations.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "Core/Interfaces/detail/AppLocationsLinux.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::TempDir;

// Gives an empty string when the path does not exist, so call it only after the file or folder has
// been created. The result is copied out of the local buffer.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

TEST(AppLocations, IsOneObjectWithAnEmptyLibraryPath) {
  EXPECT_EQ(&AppLocations::GetLocations(), &AppLocations::GetLocations());
  EXPECT_TRUE(AppLocations::GetLocations().GetLibraryPath().empty());
}

TEST(AppLocations, ExecutableDirIsTheCanonicalFolderOfTheExecutableAndStaysSo) {
  const AppLocations& locations = AppLocations::GetLocations();
  const ioPath dir = locations.GetExecutableDir();
  const std::string expected =
      boost::filesystem::path(RealPath("/proc/self/exe")).parent_path().string();
  EXPECT_EQ(expected, dir.utf8string());

  TempDir elsewhere;
  const std::string before = boost::filesystem::current_path().string();
  // Moving away would expose a folder worked out from a relative path. The old folder is restored
  // before the comparison and before the TempDir goes.
  ASSERT_EQ(0, chdir(elsewhere.path().c_str()));
  const ioPath after = locations.GetExecutableDir();
  ASSERT_EQ(0, chdir(before.c_str()));
  EXPECT_EQ(dir, after);

  EXPECT_EQ(dir, locations.GetDataDir());
  // The file does not exist, so this also shows that GetDataPath joins the names without looking
  // for it.
  EXPECT_EQ(expected + "/fonts/missing.ttf",
            locations.GetDataPath(ioPath("fonts/missing.ttf")).utf8string());
}

// GetDataDir and GetDataPath must go through the virtual GetExecutableDir; otherwise they would
// give the test program's own folder.
TEST(AppLocations, DataFolderFollowsAnOverriddenExecutableDir) {
  struct Moved : detail::AppLocationsLinux {
    ioPath GetExecutableDir() const override { return ioPath("/opt/viewer"); }
  };
  const Moved moved;
  const AppLocations& locations = moved;
  EXPECT_EQ("/opt/viewer", locations.GetDataDir().utf8string());
  EXPECT_EQ("/opt/viewer/data.bin", locations.GetDataPath(ioPath("data.bin")).utf8string());
}

// Sets XDG_DATA_DIRS (unsets it for null) while it lives, then puts the old value back.
class DataDirsVariable {
 public:
  explicit DataDirsVariable(const char* value) {
    const char* old = getenv("XDG_DATA_DIRS");
    // Unset and empty are different states, and an empty old_ alone could not tell them apart.
    hadOld_ = old != nullptr;
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer from getenv.
    if (hadOld_) old_ = old;
    if (value != nullptr) {
      setenv("XDG_DATA_DIRS", value, 1);
    } else {
      unsetenv("XDG_DATA_DIRS");
    }
  }
  ~DataDirsVariable() {
    if (hadOld_) {
      setenv("XDG_DATA_DIRS", old_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_DIRS");
    }
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

TEST(AppLocations, FontConfigPathIsCanonicalOnlyWhenTheFileExists) {
  TempDir dir;
  boost::filesystem::create_directories(dir / "real/Zelvan");
  boost::filesystem::create_directory_symlink(dir / "real", dir / "link");
  const std::string linked = dir / "link";
  const AppLocations& locations = AppLocations::GetLocations();
  {
    DataDirsVariable variable(linked.c_str());
    // Without the file the path keeps the link as given; once the file is written, the same call
    // resolves it to real. The second answer also shows that the first was not cached.
    EXPECT_EQ(linked + "/Zelvan/fonts.conf", locations.GetFontConfigPath().utf8string());
    Testing::WriteFile(dir / "real/Zelvan/fonts.conf", "<fontconfig/>");
    EXPECT_EQ(RealPath(dir / "real/Zelvan/fonts.conf"),
              locations.GetFontConfigPath().utf8string());
  }
  // The first absolute folder of the list counts; without one, the system's shared folder.
  const std::string list = "relative/share::" + linked + ":/usr/share";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {list.c_str(), RealPath(dir / "real/Zelvan/fonts.conf")},
      {nullptr, "/usr/local/share/Zelvan/fonts.conf"},
      {"", "/usr/local/share/Zelvan/fonts.conf"},
      {"relative/share", "/usr/local/share/Zelvan/fonts.conf"},
  };
  for (const auto& [value, expected] : cases) {
    DataDirsVariable variable(value);
    EXPECT_EQ(expected, locations.GetFontConfigPath().utf8string())
        << (value != nullptr ? value : "(unset)");
  }
}

TEST(AppLocations, FoldersNamedInOtherEncodingsAreKeptByteForByte) {
  TempDir dir;
  // In UTF-8 the byte E9 opens a three-byte sequence, but a slash follows it here, so a checked
  // conversion on the way would fail.
  const std::string latin1 = dir / "caf\xE9";  // not UTF-8
  boost::filesystem::create_directories(latin1 + "/bin");
  boost::filesystem::create_directories(latin1 + "/Zelvan");
  Testing::WriteFile(latin1 + "/bin/viewer", "");
  Testing::WriteFile(latin1 + "/Zelvan/fonts.conf", "<fontconfig/>");
  const std::string real = RealPath(latin1);

  // The folder bin exists and comes back canonical; gone does not, so its path comes back with the
  // bytes it was given.
  EXPECT_EQ(real + "/bin", detail::ExecutableDirOf(latin1 + "/bin/viewer").utf8string());
  EXPECT_EQ(latin1 + "/gone", detail::ExecutableDirOf(latin1 + "/gone/viewer").utf8string());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {latin1, real + "/Zelvan/fonts.conf"},
      {latin1 + "/missing", latin1 + "/missing/Zelvan/fonts.conf"},
  };
  for (const auto& [value, expected] : cases) {
    // Lives for one round of the loop, so each case starts from the original value.
    DataDirsVariable variable(value.c_str());
    EXPECT_EQ(expected, AppLocations::GetLocations().GetFontConfigPath().utf8string());
  }
}

TEST(AppLocations, SafeCanonicalFallsBackToThePathAsGiven) {
  TempDir dir;
  boost::filesystem::create_directories(dir / "a/b");
  EXPECT_EQ(RealPath(dir / "a"), detail::SafeCanonical(ioPath(dir / "a/b/..")).utf8string());
  // Nothing here exists, so the path must stay relative and keep its dots; tidying the text alone
  // would give no/file.
  EXPECT_EQ("no/such/../file", detail::SafeCanonical(ioPath("no/such/../file")).utf8string());
}

}  // namespace
