/*
 * Checks the text form of a Property: the indented tree from PrintCorePropertyValue and the bare
 * value from PropertyValueToString. Output goes through string streams or through two special
 * buffers, one that counts flushes and one that shortens runs of tabs so that huge indents stay
 * checkable. The tests pin line ends, the use of the stream's own format settings, extreme
 * indents, and what has already been written when a value cannot be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "Core/Interfaces/Property.h"
#include "tests/support/PropertyErrors.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;
using Ratio = boost::rational<long long>;

std::string Print(const Property& p, int indent, bool printName, bool newLine) {
  std::ostringstream out;
  PrintCorePropertyValue(p, indent, out, printName, newLine);
  return out.str();
}

// Counts the flushes that reach the buffer.
class FlushCounter : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  // An ostream's flush, and so std::endl, ends up here.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

Property NestedTree() {
  Property root("root");
  root.SetChild("a", 1);
  root.SetChild("b").SetChild("c", "x");
  return root;
}

TEST(PropertyPrinting, NestedTreeEndsEveryArrayWithAnEmptyLine) {
  FlushCounter buffer;
  std::ostream out(&buffer);
  PrintCorePropertyValue(NestedTree(), 0, out, true, true);
  EXPECT_EQ(
      "root: Array\n"
      "\ta: 1\n"
      "\tb: Array\n"
      "\t\tc: x\n"
      "\n"
      "\n",
      buffer.str());
  // The text has six line ends, four after the nodes and two after the Arrays, and each is
  // flushed. Without newLine only the very last one, which closes the root, is left out.
  EXPECT_EQ(6, buffer.flushes);
  EXPECT_EQ("root: Array\n\ta: 1\n\tb: Array\n\t\tc: x\n\n", Print(NestedTree(), 0, true, false));
}

TEST(PropertyPrinting, ScalarsUseTheStreamsFormatting) {
  const Property flag("flag", true);
  EXPECT_EQ("\t\tflag: 1", Print(flag, 2, true, false));
  std::ostringstream alpha;
  alpha << std::boolalpha;
  PrintCorePropertyValue(flag, 0, alpha, true, false);
  EXPECT_EQ("flag: true", alpha.str());

  std::ostringstream precise;
  precise << std::setprecision(3);
  PrintCorePropertyValue(Property("pi", 3.14159), 0, precise, false, false);
  EXPECT_EQ("3.14", precise.str());

  EXPECT_EQ("abc", Print(Property("s", "abc"), 0, false, false));
  EXPECT_EQ(std::string("a\0b", 3), Print(Property("s", std::string("a\0b", 3)), 0, false, false));
  // The ratio is stored reduced with a positive denominator, so 6/-4 prints as -3/2. An empty name
  // still gets its colon and blank.
  EXPECT_EQ(": -3/2", Print(Property("", Ratio(6, -4)), 0, true, false));
  EXPECT_EQ("-9\n", Print(Property("i", -9), 0, false, true));
}

TEST(PropertyPrinting, EmptyAndChildlessArray) {
  Property empty("e");
  empty.Empty();
  EXPECT_EQ("e: Empty", Print(empty, 0, true, false));
  EXPECT_EQ("list: Array\n\n", Print(Property("list"), 0, true, true));
}

TEST(PropertyPrinting, NegativeIndentWritesNoTabs) {
  EXPECT_EQ("v: 1", Print(Property("v", 1), -3, true, false));
  // The level is counted from the negative start: root is at -1 and its children at 0, both
  // without tabs, and the grandchild at 1 gets one.
  EXPECT_EQ("root: Array\na: 1\nb: Array\n\tc: x\n\n", Print(NestedTree(), -1, true, false));
}

// Keeps what is written with each run of tabs as its length in angle brackets, so that
// indents of billions of tabs can be checked without holding them.
class TabRunRecorder : public std::streambuf {
 public:
  std::string Text() {
    EndRun();
    return text;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    static const std::string tabs(4096, '\t');
    for (std::streamsize done = 0; done < n;) {
      const std::streamsize piece =
          std::min<std::streamsize>(n - done, static_cast<std::streamsize>(tabs.size()));
      // Whole blocks of tabs are recognised by one comparison and only added to the run, which
      // keeps billions of them affordable. A block with anything else in it goes through Put byte
      // by byte.
      if (std::memcmp(s + done, tabs.data(), static_cast<size_t>(piece)) == 0) {
        run += piece;
      } else {
        for (std::streamsize i = 0; i < piece; ++i) Put(s[done + i]);
      }
      done += piece;
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Put(traits_type::to_char_type(c));
    // Returning eof would tell the stream that the write failed, so not_eof turns it into another
    // value.
    return traits_type::not_eof(c);
  }

 private:
  void Put(char c) {
    if (c == '\t') {
      ++run;
      return;
    }
    EndRun();
    text += c;
  }
  // Has to run before a byte other than a tab is added and once more when the text is fetched, or
  // the last run would be lost.
  void EndRun() {
    if (run > 0) text += "<" + std::to_string(run) + ">";
    run = 0;
  }
  std::string text;
  long long run = 0;
};

TEST(PropertyPrinting, IndentStopsGrowingAtTheLargestInt) {
  TabRunRecorder buffer;
  std::ostream out(&buffer);
  // The root gets INT_MAX - 1 tabs and its children INT_MAX. The next level would overflow an int,
  // so "c" stays at INT_MAX as well.
  PrintCorePropertyValue(NestedTree(), INT_MAX - 1, out, true, true);
  const std::string most = "<" + std::to_string(INT_MAX) + ">";
  EXPECT_EQ("<" + std::to_string(INT_MAX - 1) + ">root: Array\n" + most + "a: 1\n" + most +
                "b: Array\n" + most + "c: x\n\n\n",
            buffer.Text());
}

TEST(PropertyPrinting, IndentKeepsTheStreamsWidthForTheFirstTab) {
  std::ostringstream out;
  // A stream's width holds for one formatted output and then returns to 0: the first tab is padded
  // to "..\t", and the second tab and the name are not.
  out << std::setfill('.') << std::setw(3);
  PrintCorePropertyValue(Property("v", 1), 2, out, true, false);
  EXPECT_EQ("..\t\tv: 1", out.str());
}

TEST(PropertyPrinting, MovedFromScalarThrowsAfterItsName) {
  Property a("a", 1);
  Property b(std::move(a));
  std::ostringstream out;
  EXPECT_THROW(PrintCorePropertyValue(a, 1, out, true, true), boost::bad_any_cast);
  // The move took the name along with the value but left the type, so the indent and an empty name
  // are already written when reading the value throws.
  EXPECT_EQ("\t: ", out.str());
  EXPECT_THROW(PropertyValueToString(a), boost::bad_any_cast);
}

TEST(PropertyValueText, GivesTheDefaultStreamText) {
  const std::pair<Property, const char*> cases[] = {
      {Property("d", 0.1), "0.1"},
      {Property("d", 123456789.0), "1.23457e+08"},
      {Property("d", 2.0), "2"},
      {Property("b", false), "0"},
      {Property("b", true), "1"},
      {Property("i", -42), "-42"},
      {Property("r", Ratio(6, -4)), "-3/2"},
      {Property("s", "a\"b"), "a\"b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, PropertyValueToString(c.first));
}

TEST(PropertyValueText, RefusesContainersWithADescriptionOnly) {
  Property empty("e");
  empty.Empty();
  // Both kinds without a value of their own, an Array and an Empty, are refused, and the exception
  // carries neither name nor type.
  for (const Property& p : {Property("a"), empty}) {
    const PropertyException e = Thrown<PropertyException>([&] { PropertyValueToString(p); });
    EXPECT_EQ("Wrong property type", TagOf<DescriptionTag>(e));
    EXPECT_EQ(std::nullopt, TagOf<PropertyNameTag>(e));
    EXPECT_EQ(std::nullopt, TagOf<PropertyTypeTag>(e));
    EXPECT_NE(std::nullopt, TagOf<CallStackTag>(e));
    EXPECT_NE(std::string::npos, ThrowFunction(e).find("PropertyValueToString"));
  }
}

}  // namespace
