/*
 * Checks a version of four integer parts and the functions that parse, print and shrink it. The
 * value -1 marks a part as absent, while other negative numbers count as present, and much of the
 * expected behaviour follows from that. The tests for the helpers are tables that pair an input
 * with its expected result. PrintTo sits in the namespace of Version because GoogleTest finds it
 * through the argument's type.
 */
#include "Core/Interfaces/Version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zelvan {
namespace Core {
// Readable failure messages.
void PrintTo(const Version& v, std::ostream* os) {
  *os << "(" << v.GetMajor() << ", " << v.GetMinor() << ", " << v.GetPatch() << ", "
      << v.GetBuild() << ")";
}
}  // namespace Core
}  // namespace Zelvan

namespace {

using Zelvan::Core::Version;
using namespace Zelvan::Core::Util;

TEST(Version, PartsArePresentUnlessMinusOne) {
  const Version absent;
  EXPECT_FALSE(absent.HasMajor());
  EXPECT_FALSE(absent.HasBuild());
  EXPECT_FALSE(absent.IsValid());

  // The patch of -5 counts as present: only the exact value -1 means absent.
  Version v(1, -1, -5, 0);
  EXPECT_TRUE(v.HasMajor());
  EXPECT_FALSE(v.HasMinor());
  EXPECT_TRUE(v.HasPatch());
  EXPECT_TRUE(v.HasBuild());
  v.SetMinor(3);
  v.SetBuild(-1);
  EXPECT_EQ(Version(1, 3, -5, -1), v);
}

// A major part only has to differ from -1, so -5 passes, while a minor of -2 does not. Gaps are
// allowed, as in (1, -1, -1, 7).
TEST(Version, ValidityNeedsMajorAndNothingBelowMinusOne) {
  EXPECT_TRUE(Version(1, -1, -1, -1).IsValid());
  EXPECT_TRUE(Version(-5, 0, 0, 0).IsValid());
  EXPECT_TRUE(Version(1, -1, -1, 7).IsValid());
  EXPECT_FALSE(Version(1, -2, 0, 0).IsValid());
  EXPECT_FALSE(Version(-1, 0, 0, 0).IsValid());
}

// An absent part takes part in the comparison as -1, so 1.2 sorts before 1.2.0 and the two are not
// equal.
TEST(Version, ComparesPartByPartWithAbsentBeforeZero) {
  const Version a(1, 2, -1, -1);
  const Version b(1, 2, 0, -1);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(a <= b);
  EXPECT_FALSE(b <= a);
  EXPECT_TRUE(Version(6, 1, 0, -1) >= Version(6, 1, 0, -1));
  EXPECT_TRUE(Version(6, 1, 0, -1) <= Version(6, 1, 0, -1));
  EXPECT_FALSE(Version(6, 1, -1, -1) >= Version(6, 1, 0, -1));
  // The first differing part decides, however large the later ones are.
  EXPECT_TRUE(Version(2, 0, 0, 0) > Version(1, 99, 99, 99));
  EXPECT_TRUE(Version(-3, 0, 0, 0) < Version(-2, 0, 0, 0));
}

// The separators form a set of characters, not one string: with "-_" the text "1-2_3" splits at
// both. An empty set leaves the text in one piece.
struct Parse {
  std::string text;
  std::string separators;
  Version expected;
};

TEST(VersionFromString, SplitsAtEverySeparatorAndReadsLeadingNumbers) {
  // A piece may begin with blanks or a sign, and whatever follows its number is ignored, so "1x"
  // reads as 1. Pieces after the fourth are dropped. The smallest int is written as a difference
  // because 2147483648 does not fit an int literal.
  const std::vector<Parse> cases = {
      {"1.2.3.4", ".", Version(1, 2, 3, 4)},
      {"1.2", ".", Version(1, 2, -1, -1)},
      {"1.2.3.4.5", ".", Version(1, 2, 3, 4)},
      {"1x.2", ".", Version(1, 2, -1, -1)},
      {" 1. 2", ".", Version(1, 2, -1, -1)},
      {"2147483647", ".", Version(2147483647, -1, -1, -1)},
      {"-2147483648", ".", Version(-2147483647 - 1, -1, -1, -1)},
      {"-2.+3", ".", Version(-2, 3, -1, -1)},
      {"1-2_3", "-_", Version(1, 2, 3, -1)},
      {"1.2", "", Version(1, -1, -1, -1)},
  };
  for (const Parse& c : cases) {
    EXPECT_EQ(c.expected, VersionFromString(c.text, c.separators))
        << "'" << c.text << "' at '" << c.separators << "'";
  }
}

TEST(VersionFromString, BadPiecesThrowAndTheHighestBadPieceDecides) {
  // In "2147483648.x" both pieces are bad; the later one is not a number, so that error wins over
  // the overflow before it.
  for (const char* text : {"1..3", "1.", "", "x1.2", ".1", "2147483648.x"}) {
    EXPECT_THROW(VersionFromString(text, "."), std::invalid_argument) << "'" << text << "'";
  }
  // The reverse case is "x.99999999999": the overflow stands in the later piece and hides the
  // missing number.
  for (const char* text : {"2147483648.1", "1.-2147483649", "x.99999999999"}) {
    EXPECT_THROW(VersionFromString(text, "."), std::out_of_range) << "'" << text << "'";
  }
}

// A positive count prints that many parts, at most four, and a negative one prints nothing. Zero
// prints up to the last present part, so (1, -1, 3, -1) gives "1.-1.3", with the gap shown as -1.
// The major part is printed even when absent.
struct Print {
  Version version;
  int parts;
  std::string separator;
  std::string expected;
};

TEST(VersionToString, PrintsTheChosenPartsJoinedBySeparator) {
  const std::vector<Print> cases = {
      {Version(1, 2, -1, -1), 0, ".", "1.2"},
      {Version(1, -1, -1, 5), 0, ".", "1.-1.-1.5"},
      {Version(1, -1, 3, -1), 0, ".", "1.-1.3"},
      {Version(1, 2, 3, 4), 9, ".", "1.2.3.4"},
      {Version(1, 2, 3, 4), 4, ".", "1.2.3.4"},
      {Version(1, 2, 3, 4), 2, ".", "1.2"},
      {Version(1, 2, 3, 4), 1, ".", "1"},
      {Version(1, 2, 3, 4), -1, ".", ""},
      {Version(), 0, ".", "-1"},
      {Version(10, 0, 0, -1), 3, "", "1000"},
      {Version(10, 0, 0, -1), 3, " - ", "10 - 0 - 0"},
      {Version(-7, 0, -1, -1), 2, ".", "-7.0"},
  };
  for (const Print& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, VersionToString(c.version, c.parts, c.separator));
  }
}

// Filling comes first and touches only parts equal to -1, so -3 stays. (1, -1, -1, -1) at level 2
// becomes (1, 0, 0, 0) and is then cut to (1, 0, -1, -1). Levels of zero or below, or above four,
// cut nothing.
TEST(ShrinkVersion, FillsAbsentPartsThenCutsToTheLevel) {
  const struct {
    Version version;
    int level;
    Version expected;
  } cases[] = {
      {Version(1, -1, -1, -1), 2, Version(1, 0, -1, -1)},
      {Version(5, 6, 7, 8), 1, Version(5, -1, -1, -1)},
      {Version(5, 6, 7, 8), 3, Version(5, 6, 7, -1)},
      {Version(), 0, Version(0, 0, 0, 0)},
      {Version(1, -3, 2, -1), 7, Version(1, -3, 2, 0)},
      {Version(1, 2, 3, 4), -1, Version(1, 2, 3, 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ShrinkVersion(c.version, c.level)) << "level " << c.level;
  }
}

}  // namespace
