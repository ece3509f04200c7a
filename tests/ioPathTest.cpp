/*
 * Checks a path class that takes UTF-8 or UTF-16 text and offers joining, comparison, splitting
 * and file operations. The first tests work on text alone and touch no files. Those built on the
 * ioPathFiles fixture work in a temporary folder and separate two kinds of operation: those that
 * answer false or zero on failure, and those that throw filesystem_error. Several operations exist
 * both as a member and as a static function, and the two must agree.
 */
#include "Core/Interfaces/ioPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <utf8.h>

#include "tests/support/TempDir.h"

namespace {

using Zelvan::ioPath;
using Zelvan::Testing::ReadFile;
using Zelvan::Testing::TempDir;
using Zelvan::Testing::WriteFile;

TEST(ioPathText, DefaultPathIsEmpty) {
  const ioPath path;
  EXPECT_TRUE(path.empty());
  EXPECT_EQ("", path.utf8string());
  EXPECT_EQ(std::wstring(), path.wstring());
}

TEST(ioPathText, TextOutsideAsciiRoundTripsInEveryForm) {
  struct Case {
    std::string utf8;
    std::wstring wide;  // UTF-16 code units
  };
  // The wide texts spell characters above U+FFFF as surrogate pairs, even where wchar_t could hold
  // them in one element.
  const Case cases[] = {
      {"plain/name.txt", L"plain/name.txt"},
      {"\xD0\x9F\xD1\x80\xD0\xB8/\xE2\x82\xAC.txt", {0x41F, 0x440, 0x438, L'/', 0x20AC, L'.', L't', L'x', L't'}},
      {"\xE6\x97\xA5 \xF0\x9F\x98\x80", {0x65E5, L' ', 0xD83D, 0xDE00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(c.utf8, ioPath(c.utf8).utf8string());
    EXPECT_EQ(c.utf8, ioPath(c.utf8.c_str()).utf8string());
    EXPECT_EQ(c.wide, ioPath(c.utf8).wstring());
    EXPECT_EQ(c.wide, ioPath(c.wide).wstring());
    EXPECT_EQ(c.wide, ioPath(c.wide).platformString());
    EXPECT_EQ(c.utf8, ioPath(c.wide).utf8string());
    // One object takes both assignments, so the second also shows that the earlier text is
    // replaced and not extended.
    ioPath assigned;
    assigned = c.utf8;
    EXPECT_EQ(c.utf8, assigned.utf8string());
    assigned = c.wide;
    EXPECT_EQ(c.utf8, assigned.utf8string());
  }
}

// Tries a malformed text through construction and assignment, each from a std::string and from a C
// string. Error is the exact exception of the conversion, which must reach the caller as it is.
template <class Error>
void ExpectRejected(const std::string& bad) {
  // The braces are needed: written with parentheses, the statement would declare a new variable
  // named bad and convert nothing.
  EXPECT_THROW(ioPath{bad}, Error);
  EXPECT_THROW(ioPath{bad.c_str()}, Error);
  ioPath path("kept");
  // The text has to be converted before the target changes, or a failed assignment would lose the
  // old path.
  EXPECT_THROW(path = bad, Error);
  EXPECT_THROW(path = bad.c_str(), Error);
  EXPECT_EQ("kept", path.utf8string());
}

TEST(ioPathText, MalformedUtf8ThrowsTheConversionErrorAndLeavesTheTarget) {
  ExpectRejected<utf8::invalid_utf8>("a\xC3\x28");
  ExpectRejected<utf8::invalid_utf8>("\xC0\x80");
  ExpectRejected<utf8::not_enough_room>("a\xE2\x82");
  ExpectRejected<utf8::invalid_code_point>("\xED\xA0\x80");
}

TEST(ioPathText, UnpairedSurrogateThrowsAndLeavesTheTarget) {
  const std::wstring lone{L'a', 0xD800};
  EXPECT_THROW(ioPath{lone}, utf8::invalid_utf16);
  ioPath path("kept");
  EXPECT_THROW(path = lone, utf8::invalid_utf16);
  EXPECT_EQ("kept", path.utf8string());
}

// Blanks are refused only at the front of a name: "clip (1).mp4" passes with one inside.
TEST(ioPathText, NameCheckRejectsEmptyLeadingBlankAndSeparator) {
  EXPECT_TRUE(ioPath::native("clip (1).mp4"));
  EXPECT_FALSE(ioPath::native(""));
  EXPECT_FALSE(ioPath::native(" clip.mp4"));
  EXPECT_FALSE(ioPath::native("dir/clip.mp4"));
}

TEST(ioPathOperators, PlusJoinsAsTextSlashAsElements) {
  const ioPath a("a"), b("b");
  EXPECT_EQ("ab", (a + b).utf8string());
  EXPECT_EQ("a/b", (a / b).utf8string());
  // A separator already at the end of the left side is not doubled.
  EXPECT_EQ("a/b", (ioPath("a/") / b).utf8string());
  ioPath joined(a);
  // Both compound operators change the object and return it, so the next line goes on from "ab".
  // The source of the copy stays "a".
  EXPECT_EQ("ab", (joined += b).utf8string());
  EXPECT_EQ("ab/b", (joined /= b).utf8string());
  EXPECT_EQ("a", a.utf8string());
}

// Repeated separators do not form elements, so "a//b" equals "a/b". The order must agree, with
// neither less than the other, or a sorted container would keep both.
TEST(ioPathOperators, CompareElementByElement) {
  EXPECT_TRUE(ioPath("a/b") == ioPath("a//b"));
  EXPECT_FALSE(ioPath("a/b") != ioPath("a//b"));
  EXPECT_FALSE(ioPath("a/b") < ioPath("a//b"));
  EXPECT_FALSE(ioPath("a//b") < ioPath("a/b"));
  EXPECT_TRUE(ioPath("a/b") != ioPath("a/c"));
  EXPECT_TRUE(ioPath("a/b") < ioPath("a/c"));
  // Element order, not text order: "a/b" comes before "a.b" although '/' > '.'.
  EXPECT_TRUE(ioPath("a/b") < ioPath("a.b"));
}

TEST(ioPathOperators, OperatorsAreFoundFromOtherNamespaces) {
  const std::vector<ioPath> paths{ioPath("x"), ioPath("y/z")};
  // std::find compares inside namespace std, where the operator can be found only through the
  // namespace of its argument. An operator declared elsewhere would not compile here.
  EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), ioPath("y//z")));
  EXPECT_EQ(ioPath("y/z"), paths[1]);
  const std::set<ioPath> ordered(paths.begin(), paths.end());
  // The set looks up by order alone, so the doubled separator still finds "y/z".
  EXPECT_EQ(1u, ordered.count(ioPath("y//z")));
}

TEST(ioPathOperators, StreamQuotesAndEscapesWithAmpersand) {
  std::ostringstream out;
  // The text is put in quotes, and each inner quote or ampersand gets an ampersand before it: five
  // characters plus two quotes plus two escapes make nine.
  out << ioPath("a\"b&c");
  EXPECT_EQ("\"a&\"b&&c\"", out.str());
  EXPECT_EQ(9u, out.str().size());
}

TEST(ioPathParts, LeadingPeriodStartsTheExtension) {
  struct Case {
    const char* path;
    const char* filename;
    const char* stem;
    const char* extension;
    const char* parent;
  };
  // A name made of a period and letters is all extension, with an empty stem. A trailing separator
  // gives the name ".", which counts as a stem without extension.
  const Case cases[] = {
      {"dir/clip.mp4", "clip.mp4", "clip", ".mp4", "dir"},
      {"dir/.mp4", ".mp4", "", ".mp4", "dir"},
      {"dir/clip", "clip", "clip", "", "dir"},
      {"dir/", ".", ".", "", "dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ioPath path(c.path);
    EXPECT_EQ(c.filename, path.filename().utf8string());
    EXPECT_EQ(c.stem, path.stem().utf8string());
    EXPECT_EQ(c.extension, path.extension().utf8string());
    EXPECT_EQ(c.extension, ioPath::extension(path).utf8string());
    EXPECT_EQ(c.parent, path.parent_path().utf8string());
  }
}

TEST(ioPathChanges, ChangeExtensionCopiesReplaceExtensionChangesInPlace) {
  const ioPath original("dir/clip.avi");
  EXPECT_EQ("dir/clip.mp4", ioPath::change_extension(original, ioPath(".mp4")).utf8string());
  EXPECT_EQ("dir/clip.avi", original.utf8string());

  ioPath path(original);
  // The extension may come with or without its period, and the result is the same. An empty one
  // removes the extension and the period with it.
  ioPath& same = path.replace_extension(ioPath("mp4"));
  EXPECT_EQ(&path, &same);
  EXPECT_EQ("dir/clip.mp4", path.utf8string());
  EXPECT_EQ("dir/clip", path.replace_extension(ioPath()).utf8string());
  EXPECT_EQ("dir", path.remove_filename().utf8string());
}

TEST(ioPathChanges, RemoveFilenameKeepsWhatParentPathKeeps) {
  // A path of separators alone loses everything, yet "////a" keeps one "/" as its root. In
  // "//net/x" the network name and its root separator stay. Separators before a removed name go
  // too, so "dir//" becomes "dir".
  const std::pair<const char*, const char*> cases[] = {
      {"/", ""},        {"//", ""},         {"///", ""},        {"////", ""},
      {"//////", ""},   {"////a", "/"},     {"dir/file", "dir"}, {"dir//", "dir"},
      {"file", ""},     {"//net/x", "//net/"},
  };
  for (const auto& [path, expected] : cases) {
    ioPath changed(path);
    EXPECT_EQ(expected, changed.remove_filename().utf8string()) << path;
  }
}

// GoogleTest builds a new fixture object for each test, so files made by one test are not seen
// through the dir_ of another.
class ioPathFiles : public ::testing::Test {
 protected:
  ioPath At(const std::string& relative) const { return ioPath(dir_ / relative); }
  TempDir dir_;
};

TEST_F(ioPathFiles, MissingPathReportsZeroOrFalseWithoutThrowing) {
  const ioPath missing = At("missing.bin");
  EXPECT_FALSE(missing.exists());
  EXPECT_FALSE(missing.is_directory());
  EXPECT_FALSE(missing.is_regular_file());
  EXPECT_FALSE(missing.is_other());
  EXPECT_FALSE(missing.is_symlink());
  // Zero does not tell a missing file from an empty one; a caller who needs to know has to ask
  // exists() as well.
  EXPECT_EQ(0u, missing.file_size());
  EXPECT_EQ(0, missing.last_write_time());
  EXPECT_FALSE(missing.copy_file(At("copy.bin")));
  EXPECT_FALSE(missing.rename(At("moved.bin")));
  EXPECT_FALSE(missing.remove());
  EXPECT_EQ(0u, missing.remove_all());
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(At("copy.bin").exists());
}

TEST_F(ioPathFiles, FolderHasNoFileSize) {
  EXPECT_EQ(0u, ioPath(dir_.path()).file_size());
  EXPECT_TRUE(ioPath(dir_.path()).is_directory());
}

// These report failure by exception, unlike the calls in the test above. Creating a single folder
// needs an existing parent, and creating a chain fails where a regular file stands in the way.
TEST_F(ioPathFiles, ThrowingOperationsThrowFilesystemError) {
  const ioPath missing = At("missing");
  EXPECT_THROW(missing.canonical_path(), boost::filesystem::filesystem_error);
  EXPECT_THROW(missing.iterator(), boost::filesystem::filesystem_error);
  EXPECT_THROW(missing.recursive_iterator(), boost::filesystem::filesystem_error);
  EXPECT_THROW(ioPath::create_directory(missing / ioPath("child")),
               boost::filesystem::filesystem_error);
  WriteFile(dir_ / "file", "x");
  EXPECT_THROW(ioPath::create_directories(At("file/child")), boost::filesystem::filesystem_error);
  ASSERT_TRUE(ioPath::create_directory(At("full")));
  WriteFile(dir_ / "full/entry", "x");
  // Removing a folder that still has entries throws, whereas removing a missing path just returns
  // false.
  EXPECT_THROW(At("full").remove(), boost::filesystem::filesystem_error);
}

TEST_F(ioPathFiles, CopyOverwritesAndNeverTruncatesItsOwnSource) {
  WriteFile(dir_ / "source", "new content");
  WriteFile(dir_ / "target", "old");
  EXPECT_TRUE(At("source").copy_file(At("target")));
  EXPECT_EQ("new content", ReadFile(dir_ / "target"));

  EXPECT_FALSE(At("source").copy_file(At("source")));
  // The two paths differ as elements but name one file, so comparing paths is not enough to notice
  // it. Opening the target for writing would empty the source before it is read.
  EXPECT_FALSE(ioPath::copy_file(At("source"), At("./source")));
  EXPECT_EQ("new content", ReadFile(dir_ / "source"));
}

TEST_F(ioPathFiles, CopyRefusesSourcesThatAreNoRegularFile) {
  // Opening a pipe for reading waits until a writer appears, so the source's type has to be
  // checked before it is opened; otherwise this test would hang.
  ASSERT_EQ(0, mkfifo((dir_ / "pipe").c_str(), 0600));
  EXPECT_FALSE(At("pipe").copy_file(At("from-pipe")));  // returns at once, no writer needed
  EXPECT_FALSE(ioPath(dir_.path()).copy_file(At("from-folder")));
  EXPECT_FALSE(At("from-pipe").exists());
  EXPECT_FALSE(At("from-folder").exists());
}

TEST_F(ioPathFiles, RenameAndRemoveReportWhatHappened) {
  WriteFile(dir_ / "a", "content");
  EXPECT_TRUE(At("a").rename(At("b")));
  EXPECT_FALSE(At("a").exists());
  EXPECT_EQ("content", ReadFile(dir_ / "b"));
  EXPECT_TRUE(At("b").remove());
  EXPECT_FALSE(At("b").remove());

  EXPECT_TRUE(ioPath::create_directories(At("x/y/z")));
  // False here means that nothing new was made, not that the call failed.
  EXPECT_FALSE(ioPath::create_directories(At("x/y/z")));
  EXPECT_FALSE(ioPath::create_directory(At("x")));
  WriteFile(dir_ / "x/y/file", "1");
  // The count includes the folder itself: x, x/y, x/y/z and x/y/file.
  EXPECT_EQ(4u, At("x").remove_all());
}

TEST_F(ioPathFiles, StaticTwinsAnswerLikeTheirMembers) {
  WriteFile(dir_ / "file", "12345");
  // A fixed time gives the test a known value to compare with at the end.
  boost::filesystem::last_write_time(dir_ / "file", 1500000000);
  // One file, one folder and one missing path, so the pairs are also compared where they answer
  // false or zero.
  const ioPath paths[] = {At("file"), ioPath(dir_.path()), At("missing")};
  for (const ioPath& path : paths) {
    SCOPED_TRACE(path.utf8string());
    EXPECT_EQ(path.exists(), ioPath::exists(path));
    EXPECT_EQ(path.is_directory(), ioPath::is_directory(path));
    EXPECT_EQ(path.is_regular_file(), ioPath::is_regular_file(path));
    EXPECT_EQ(path.is_other(), ioPath::is_other(path));
    EXPECT_EQ(path.file_size(), ioPath::file_size(path));
    EXPECT_EQ(path.last_write_time(), ioPath::last_write_time(path));
    EXPECT_EQ(path.absolute_path(), ioPath::absolute(path));
  }
  // Agreement alone would also hold if both forms were wrong in the same way, so the real values
  // are checked too.
  EXPECT_EQ(5u, At("file").file_size());
  EXPECT_EQ(1500000000, At("file").last_write_time());
}

TEST_F(ioPathFiles, ResolvingAgainstTheCurrentFolder) {
  EXPECT_EQ(ioPath::current_path() / ioPath("x"), ioPath("x").absolute_path());
  // Neither b nor c is created first, so a relative path can be formed for names that do not
  // exist.
  EXPECT_EQ(ioPath("b/c"), At("b/c").relative(ioPath(dir_.path())));
  // The canonical form needs an existing path, so the folder is made before it is asked for.
  ASSERT_TRUE(ioPath::create_directory(At("d")));
  EXPECT_EQ(At("d").canonical_path(), At("d/../d/.").canonical_path());
  EXPECT_TRUE(ioPath::temp_directory_path().is_directory());
}

TEST_F(ioPathFiles, RecursiveWalkDoesNotEnterLinkedFolders) {
  ASSERT_TRUE(ioPath::create_directories(At("tree/sub")));
  WriteFile(dir_ / "tree/sub/file", "x");
  // The link points back to a folder above it, so a walk that followed links would go round in a
  // circle.
  boost::filesystem::create_directory_symlink(dir_ / "tree", dir_ / "tree/sub/up");
  // The symlink question looks at the link itself, the directory question at what it points to, so
  // both are true.
  EXPECT_TRUE(At("tree/sub/up").is_symlink());
  EXPECT_TRUE(At("tree/sub/up").is_directory());

  std::vector<std::string> walked;
  // A default-constructed iterator serves as the end marker.
  for (auto it = At("tree").recursive_iterator(); it != decltype(it)(); ++it) {
    // Works on the text of the path only, so the link keeps its own name and is not resolved to
    // its target.
    walked.push_back(it->path().lexically_relative(dir_ / "tree").string());
  }
  // Folder entries come in no fixed order, so they are sorted before the comparison.
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ((std::vector<std::string>{"sub", "sub/file", "sub/up"}), walked);

  std::vector<std::string> listed;
  for (auto it = At("tree/sub").iterator(); it != decltype(it)(); ++it) {
    listed.push_back(it->path().filename().string());
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ((std::vector<std::string>{"file", "up"}), listed);
}

}  // namespace
