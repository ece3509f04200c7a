/*
 * Checks how file names are judged and chosen: CheckValidFilename accepts or refuses a path, and
 * UpdateFilePathIfExist rewrites one in place until its name is free. The fixture gives each test
 * a temporary folder, where Touch creates the files that are in the way and Free returns the
 * chosen name relative to that folder. Files stay until a test removes them, so the order of Touch
 * and Free calls decides the expected number.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <utf8.h>

#include "Core/Interfaces/FileUtils.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

TEST(FileNamesValid, LengthCountsTheWholePathNameCheckOnlyTheLastElement) {
  // The folder part has 202 bytes, so the name gets 255 - 202 - 4 = 49 letters plus ".mp4" and the
  // whole path is exactly 255. One more "x" makes 256 and is refused, although the last element
  // alone has only 54.
  const std::string folder = "/" + std::string(200, 'd') + "/";
  const std::string name255 = std::string(255 - folder.size() - 4, 'n') + ".mp4";
  ASSERT_EQ(255u, (folder + name255).size());
  EXPECT_TRUE(CheckValidFilename(ioPath(folder + name255)));
  EXPECT_FALSE(CheckValidFilename(ioPath(folder + "x" + name255)));
  EXPECT_FALSE(CheckValidFilename(ioPath()));
  EXPECT_TRUE(CheckValidFilename(ioPath(" folder/clip.mp4")));
  EXPECT_FALSE(CheckValidFilename(ioPath("folder/ clip.mp4")));
}

class FreeFileName : public ::testing::Test {
 protected:
  void Touch(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      // A name may contain a folder, as "out/.keep" does, so its parent is created before the file
      // is written.
      boost::filesystem::create_directories(boost::filesystem::path(dir_ / name).parent_path());
      WriteFile(dir_ / name, "");
    }
  }
  // The free name for `wanted`, relative to the test folder.
  std::string Free(const std::string& wanted, const std::string& extension,
                   const std::set<std::string>& reserved = {}, bool intoFolder = false) const {
    std::set<ioPath> reservedPaths;
    // Reserved names get the same folder prefix as the wanted path; bare names would not match it.
    for (const std::string& name : reserved) reservedPaths.insert(ioPath(dir_ / name));
    ioPath path(dir_ / wanted);
    UpdateFilePathIfExist(&reservedPaths, intoFolder, extension, &path);
    return path.relative(ioPath(dir_.path())).utf8string();
  }
  TempDir dir_;
};

TEST_F(FreeFileName, TakenOrReservedNamesAreNumbered) {
  struct Case {
    std::vector<std::string> existing;
    std::set<std::string> reserved;
    std::string wanted, extension, expected;
  };
  // Files on disk and reserved names share one count: with clip.mp4 on disk and "clip (1).mp4"
  // reserved, the answer is "clip (2).mp4". The extension works with or without its dot, and an
  // empty one strips ".avi".
  const Case cases[] = {
      {{}, {}, "clip.avi", ".mp4", "clip.mp4"},
      {{}, {}, "clip.avi", "mp4", "clip.mp4"},
      {{"clip.mp4", "clip (1).mp4"}, {}, "clip.avi", ".mp4", "clip (2).mp4"},
      {{}, {"clip.mp4"}, "clip.avi", ".mp4", "clip (1).mp4"},
      {{"clip.mp4"}, {"clip (1).mp4"}, "clip.mp4", ".mp4", "clip (2).mp4"},
      {{"clip.mp4"}, {"clip (1).mp4", "clip (2).mp4"}, "clip.mp4", ".mp4", "clip (3).mp4"},
      {{}, {}, "clip.avi", "", "clip"},
      {{"clip"}, {}, "clip.avi", "", "clip (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted + " -> " + c.expected);
    Touch(c.existing);
    EXPECT_EQ(c.expected, Free(c.wanted, c.extension, c.reserved));
    // Each row needs an empty folder: a "clip (1).mp4" left over from the third row would turn the
    // fourth row's answer into "clip (2).mp4".
    for (const std::string& name : c.existing) boost::filesystem::remove(dir_ / name);
  }
}

TEST_F(FreeFileName, IntoFolderNamesTheFileInsideIt) {
  Touch({"out/.keep"});
  // Inside the folder the name starts with no stem, so the number becomes the stem without a blank
  // before it. Once that file exists, "(1)" counts as an ordinary stem and gets its own " (1)".
  EXPECT_EQ("out/(1).mp4", Free("out", ".mp4", {}, true));
  Touch({"out/(1).mp4"});
  EXPECT_EQ("out/(1) (1).mp4", Free("out", ".mp4", {}, true));
}

TEST_F(FreeFileName, NameThatIsOnlyAnExtensionGetsANumberAsStem) {
  EXPECT_EQ("(1).mp4", Free(".mp4", ".mp4"));
  Touch({"(1).mp4"});
  EXPECT_EQ("(1) (1).mp4", Free(".mp4", ".mp4"));
}

TEST_F(FreeFileName, LeadingBlanksAreRemovedAndTheNameCheckedAgain) {
  EXPECT_EQ("clip.mp4", Free("  clip.mp4", ".mp4"));
  // The first call was free after trimming. Now the trimmed name is taken, so a check made only
  // before trimming would return an existing file.
  Touch({"clip.mp4"});
  EXPECT_EQ("clip (1).mp4", Free("  clip.mp4", ".mp4"));
  EXPECT_EQ("(1).mp4", Free(" .mp4", ".mp4"));
}

TEST_F(FreeFileName, NameTheRepairCannotMendEndsTheSearch) {
  // A name of blanks stays invalid whatever is done to it; the search ends on a free name.
  EXPECT_EQ("   ", Free("   ", ""));
  Touch({"   "});
  EXPECT_EQ("(1)", Free("   ", ""));
  EXPECT_EQ("(1)", Free("   ", "", {"   "}));
}

TEST_F(FreeFileName, NullArgumentsAreHarmless) {
  UpdateFilePathIfExist(nullptr, false, ".mp4", nullptr);
  Touch({"clip.mp4"});
  ioPath withNull(dir_ / "clip.mp4");
  // A null set means the same as an empty one: only the files on disk count.
  UpdateFilePathIfExist(nullptr, false, ".mp4", &withNull);
  const std::set<ioPath> none;
  ioPath withEmpty(dir_ / "clip.mp4");
  UpdateFilePathIfExist(&none, false, ".mp4", &withEmpty);
  EXPECT_EQ(ioPath(dir_ / "clip (1).mp4"), withNull);
  EXPECT_EQ(withNull, withEmpty);
}

TEST_F(FreeFileName, StatusErrorEscapesWithTheExtensionApplied) {
  // Asking for the status of such a name is an error, not a "not found", so the search cannot tell
  // whether it is free. The caller's path has already been changed to ".mp4" by then.
  ioPath path(dir_ / (std::string(300, 'n') + ".avi"));  // too long for the file system
  EXPECT_THROW(UpdateFilePathIfExist(nullptr, false, ".mp4", &path),
               boost::filesystem::filesystem_error);
  EXPECT_EQ(ioPath(dir_ / (std::string(300, 'n') + ".mp4")), path);
}

TEST_F(FreeFileName, MalformedExtensionThrowsAndLeavesThePath) {
  ioPath path(dir_.path());
  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. The path must come back
  // without a partly built name.
  EXPECT_THROW(UpdateFilePathIfExist(nullptr, true, "\xC3\x28", &path), utf8::invalid_utf8);
  EXPECT_EQ(ioPath(dir_.path()), path);
}

}  // namespace
