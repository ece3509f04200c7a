/*
 * Checks the conversion between Property trees and JSON text, in both directions and as a round
 * trip. Write and Read pass text through in-memory streams. The writer tests compare exact bytes
 * and how the stream is called, and the reader tests check how text is typed, named and merged
 * into an existing target. A failed read must leave that target as it was, which many cases verify
 * by printing it. The last part generates random trees, predicts with AsRead what reading gives
 * back, and compares that with the real result bit for bit.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <stdexcept>

#include "Core/Interfaces/PropertySerializer.h"
#include "Core/Interfaces/detail/JsonText.h"
#include "tests/support/MemoryStreams.h"
#include "tests/support/PropertyErrors.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/SmallStack.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;
namespace Json = Zelvan::Core::PropertySerializer;
using Ratio = boost::rational<long long>;

// With wrap the value sits in an object under the tree's own name, as in {"root":{...}}. Without
// it the name is not written.
std::string Write(const Property& tree, bool wrap) {
  boost::intrusive_ptr<MemoryOutput> out = MemoryOutput::Create();
  Json::Serialize(tree, out, wrap);
  return out->Content();
}

void Read(Property& target, const std::string& text, bool unwrap) {
  Json::Deserialize(target, MemoryInput::Create(text), unwrap);
}

// Starts from a nameless, childless Array and does not unwrap, so the members of the text become
// children of the result.
Property ReadNew(const std::string& text) {
  Property target;
  Read(target, text, false);
  return target;
}

std::string Printed(const Property& p) {
  std::ostringstream out;
  PrintCorePropertyValue(p, 0, out, true, false);
  return out.str();
}

Property EmptyValue(const std::string& name) {
  Property p(name);
  p.Empty();
  return p;
}

// One child for each type, plus a childless and a filled Array. The order is fixed because the
// writer tests compare the text as a whole.
Property EveryType() {
  Property root("root");
  root.SetChild("t", true);
  root.SetChild("f", false);
  root.SetChild("d", 1.5);
  root.SetChild("i", -7);
  root.SetChild("s", "x");
  root.SetChild("r", Ratio(-1, 2));
  root.SetChild("e", EmptyValue(""));
  root.SetChild("a");
  root.SetChild("n").SetChild("x", 1);
  return root;
}

// A stack that glibc would call small; AddressSanitizer's frames need several times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallStack = 512 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature call sits in a nested #if, because a preprocessor without that macro could not
// parse it in the same condition as the defined() test.
constexpr size_t kSmallStack = 512 * 1024;
#else
constexpr size_t kSmallStack = 64 * 1024;
#endif
#else
constexpr size_t kSmallStack = 64 * 1024;
#endif

// ---- writer ----

TEST(JsonWriter, WritesEveryTypeCompactly) {
  const std::string body =
      R"({"t":true,"f":false,"d":1.5,"i":-7,"s":"x","r":"-1/2","e":null,"a":{},"n":{"x":1}})";
  EXPECT_EQ(body, Write(EveryType(), false));
  EXPECT_EQ(R"({"root":)" + body + "}", Write(EveryType(), true));
}

TEST(JsonWriter, BareValuesAndNamelessTrees) {
  // A tree that is a single value gives bare text such as null or 42. The reader does not accept
  // such text on its own, so these need the wrapping object to be read back.
  EXPECT_EQ("null", Write(EmptyValue("e"), false));
  EXPECT_EQ("{\"e\":null}", Write(EmptyValue("e"), true));
  EXPECT_EQ("42", Write(Property("v", 42), false));
  EXPECT_EQ("\"text\"", Write(Property("v", "text"), false));
  EXPECT_EQ("false", Write(Property("v", false), false));
  EXPECT_EQ("{}", Write(Property(), false));
  EXPECT_EQ("{\"\":{}}", Write(Property(), true));
}

TEST(JsonWriter, EscapesControlBytesAndKeepsTheRest) {
  const std::string value("\"\\\b\t\n\f\r\x01\x1B\x1F/\x7F\x80\xFF\0end", 18);
  Property tree;
  tree.SetChild("s", value);
  EXPECT_EQ("{\"s\":\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001B\\u001F/\x7F\x80\xFF\\u0000end\"}",
            Write(tree, false));
}

TEST(JsonWriter, LongTextsComeBackWhole) {
  std::string value;
  // Each quote and each newline takes two bytes in the text, so the escaped form is much longer
  // than the value. The checks use EXPECT_TRUE so that a failure does not print hundreds of
  // kilobytes.
  for (int i = 0; i < 300000; ++i) value += static_cast<char>(i % 7 == 0 ? '"' : 'a' + i % 26);
  value += std::string(100000, '\n');
  const std::string name(70000, 'k');
  Property tree("t");
  tree.SetChild(name, value);
  const std::string text = Write(tree, true);
  std::string escaped;
  for (char c : value) escaped += c == '"' ? "\\\"" : c == '\n' ? "\\n" : std::string(1, c);
  EXPECT_TRUE(text == "{\"t\":{\"" + name + "\":\"" + escaped + "\"}}");
  EXPECT_TRUE(value == ReadNew(text)["t"][name].GetString());
}

TEST(JsonWriter, NamesStopAtTheirFirstNulByte) {
  Property tree(std::string("top\0hidden", 10));
  tree.SetChild(std::string("a\0b", 3), 1);
  EXPECT_EQ("{\"top\":{\"a\":1}}", Write(tree, true));
}

TEST(JsonWriter, DuplicateNamesGiveOneMemberEach) {
  Property tree;
  tree.SetChild("k", 1);
  tree.AddNamed(Property("k", "two"));
  EXPECT_EQ(R"({"k":1,"k":"two"})", Write(tree, false));
}

TEST(JsonWriter, IntegersKeepTheirFullRange) {
  Property tree;
  tree.SetChild("min", std::numeric_limits<long long>::min());
  tree.SetChild("max", std::numeric_limits<long long>::max());
  tree.SetChild("zero", 0);
  EXPECT_EQ(R"({"min":-9223372036854775808,"max":9223372036854775807,"zero":0})",
            Write(tree, false));
}

TEST(JsonWriter, DoublesAreSeventeenDigitsAndStayDoubles) {
  // Seventeen significant digits are enough to recover any double. Whole numbers get ".0", since
  // plain 100 would be read back as an Int64; a text with an exponent is read as a Double anyway.
  // 1e16 still fits in seventeen digits and stays plain, while 1e17 needs eighteen and switches to
  // an exponent.
  const std::pair<double, const char*> cases[] = {
      {100.0, "100.0"},
      {-0.0, "-0.0"},
      {1e16, "10000000000000000.0"},
      {1.5, "1.5"},
      {0.1, "0.10000000000000001"},
      {1e17, "1e+17"},
      {1e20, "1e+20"},
      {1e-7, "9.9999999999999995e-08"},
      {0.0001, "0.0001"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.second, detail::WriteJsonDouble(c.first));
    EXPECT_EQ(std::string("[") + c.second + "]", "[" + Write(Property("d", c.first), false) + "]");
  }
}

TEST(JsonWriter, DoublesIgnoreTheProcessLocale) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // Both locales are changed, the C++ one here and the C one below, because number formatting may
  // go through either. The locale object owns the facet and deletes it.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // Kept as a string, because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // Takes the first of these locales that is installed. If none is, only the C++ facet is tested.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  const std::string text = Write(Property("d", 1.5), false);
  std::setlocale(LC_NUMERIC, previousC.c_str());
  std::locale::global(previous);
  EXPECT_EQ("1.5", text);
}

TEST(JsonWriter, RatiosArePlainDigitsWhateverTheProcessLocale) {
  struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: under this locale a stream writes 30000 as 30.000.
    std::string do_grouping() const override { return "\3"; }
  };
  const Property ratio("frameRateRatio", Ratio(30000, 1001));
  EXPECT_EQ("\"30000/1001\"", Write(ratio, false));
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new Grouping));
  const std::string grouped = Write(ratio, true);
  const std::string printed = PropertyValueToString(ratio);
  Property back;
  // The reading also happens under the grouping locale, so both directions are tested before the
  // old locale returns.
  Read(back, grouped, true);
  std::locale::global(previous);
  EXPECT_EQ("{\"frameRateRatio\":\"30000/1001\"}", grouped);
  EXPECT_EQ(Ratio(30000, 1001), back.GetRatio());
  // Text for people still follows the locale.
  EXPECT_EQ("30.000/1.001", printed);
}

TEST(JsonWriter, InfinitiesAndNanBecomeNull) {
  Property tree;
  tree.SetChild("inf", std::numeric_limits<double>::infinity());
  tree.SetChild("-inf", -std::numeric_limits<double>::infinity());
  tree.SetChild("nan", std::nan(""));
  const std::string text = Write(tree, false);
  // JSON has no infinity or NaN. The null is read back as a childless Array, so the three children
  // survive but their values do not.
  EXPECT_EQ(R"({"inf":null,"-inf":null,"nan":null})", text);
  EXPECT_EQ(3u, ReadNew(text).Count());
}

TEST(JsonWriter, HandsOverEachByteAloneAndReleasesTheOutput) {
  boost::intrusive_ptr<MemoryOutput> out = MemoryOutput::Create();
  Json::Serialize(EveryType(), out, true);
  // As many calls as bytes, each of size 1. Afterwards the only reference left is the one held
  // here, so the writer has kept none.
  EXPECT_EQ(out->Content().size(), out->WriteSizes().size());
  for (std::uint64_t size : out->WriteSizes()) EXPECT_EQ(1u, size);
  EXPECT_EQ(0, out->OtherCalls());
  EXPECT_EQ(1u, out->GetRefCount());
}

// A null stream is a caller's mistake that names the argument, and leaves the tree alone.
TEST(JsonStreams, ANullStreamIsAnInvalidArgumentNamingIt) {
  Property target("target");
  target.SetChild("kept", 1);
  const struct {
    const char* function;
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {"Serialize", [&] { Json::Serialize(EveryType(), nullptr, true); },
       "Serialize: out is a null stream"},
      {"Deserialize", [&] { Json::Deserialize(target, nullptr, true); },
       "Deserialize: in is a null stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, FirstLine(InvalidArgumentText(c.call))) << c.function;
  }
  EXPECT_EQ("target", target.Name());
  ASSERT_EQ(1u, target.Count());
  EXPECT_EQ(1, target["kept"].GetInt64());
}

// Takes Writes until `accepted` bytes are in the text, then throws.
class FailingOutput : public TextOutput {
 public:
  FailingOutput(std::string& text, size_t accepted) : TextOutput(text), accepted(accepted) {}
  std::uint64_t Write(const void* data, std::uint64_t size) override {
    // The size is checked before the byte is passed on, so with a limit of 5 the text stops at
    // {"t": and the sixth Write throws.
    if (GetSize() >= accepted) throw std::runtime_error("sink is full");
    return TextOutput::Write(data, size);
  }

 private:
  // A private destructor leaves the reference count as the only way to end the object, so it
  // cannot live on the stack.
  ~FailingOutput() override = default;
  const size_t accepted;
};

TEST(JsonWriter, AFailingWritePassesThroughWithTheTextSoFar) {
  std::string content;
  boost::intrusive_ptr<FailingOutput> out(new FailingOutput(content, 5));
  EXPECT_THROW(Json::Serialize(EveryType(), out, false), std::runtime_error);
  EXPECT_EQ("{\"t\":", content);
  EXPECT_EQ(1u, out->GetRefCount());
}

// Lowers the longest string the JSON layer takes, so that the refusal is reached with small
// texts.
class ShortStringLimit : public ::testing::Test {
 protected:
  ScopedValue<std::size_t> limit{detail::JsonStringLengthLimit(), 8};
};

TEST_F(ShortStringLimit, LongerStringsAndNamesAreRefusedBeforeAnyWrite) {
  Property longValue("t");
  longValue.SetChild("a", 1);
  // The limit is 8, so nine bytes are one too many. The short child "a" comes first to show that
  // the length check runs over the whole tree before any byte goes out.
  longValue.SetChild("s", std::string(9, 'x'));
  Property longName("t");
  longName.SetChild("a", 1);
  longName.SetChild("123456789", 2);
  Property longTreeName("123456789");
  // A name counts up to its first NUL byte, which the text leaves out.
  Property cutName("t");
  cutName.SetChild(std::string("12345678\0tail", 13), 1);
  for (const auto& tree : {longValue, longName, longTreeName}) {
    boost::intrusive_ptr<MemoryOutput> out = MemoryOutput::Create();
    const JsonException e = Thrown<JsonException>([&] { Json::Serialize(tree, out, true); });
    EXPECT_EQ("String too long", TagOf<ParseErrorTag>(e));
    EXPECT_TRUE(out->WriteSizes().empty());
    EXPECT_EQ(1u, out->GetRefCount());

    rapidjson::Document document;
    document.SetObject();
    // The childless tree is left out, as its only long string is its own name, which becomes no
    // member of the document.
    if (tree.Type() == PropertyTypes::Array && tree.Count() > 0) {
      EXPECT_THROW(Json::Save(tree, document, document.GetAllocator()), JsonException);
    }
  }
  // Eight bytes before the NUL are exactly at the limit, and the bytes after it do not count.
  EXPECT_EQ(R"({"t":{"12345678":1}})", Write(cutName, true));
  Property atTheLimit("t");
  atTheLimit.SetChild("12345678", std::string(8, 'x'));
  EXPECT_EQ(R"({"12345678":"xxxxxxxx"})", Write(atTheLimit, false));
}

TEST(JsonWriter, SaveBuildsTheDocumentForAHost) {
  rapidjson::Document document;
  Json::Save(EveryType(), document, document.GetAllocator());
  ASSERT_TRUE(document.IsObject());
  EXPECT_EQ(9u, document.MemberCount());
  EXPECT_STREQ("-1/2", document["r"].GetString());
  EXPECT_TRUE(document["e"].IsNull());
  EXPECT_EQ(1.5, document["d"].GetDouble());
}

// ---- reader ----

TEST(JsonReader, RoundTripOfANamedTree) {
  Property back;
  Read(back, Write(EveryType(), true), true);
  EXPECT_EQ("root", back.Name());
  EXPECT_EQ(
      "root: Array\n\tt: 1\n\tf: 0\n\td: 1.5\n\ti: -7\n\ts: x\n\tr: -1/2\n\te: Array\n\n"
      "\ta: Array\n\n\tn: Array\n\t\tx: 1\n\n",
      Printed(back));
  // JSON has no ratio type, so "-1/2" comes back as a String, though GetRatio can still parse it.
  // The Empty child comes back as a childless Array.
  EXPECT_EQ(PropertyTypes::String, back["r"].Type());
  EXPECT_EQ(Ratio(-1, 2), back["r"].GetRatio());
  EXPECT_EQ(PropertyTypes::Double, back["d"].Type());
  EXPECT_EQ(PropertyTypes::Int64, back["i"].Type());
}

TEST(JsonReader, NumbersTakeTheTypeOfTheirText) {
  const Property p =
      ReadNew(R"({"int":1,"frac":1.0,"exp":1e2,"i32max":2147483647,"i32min":-2147483648,)"
              R"("over32":2147483648,"i64max":9223372036854775807,"i64min":-9223372036854775808,)"
              R"("over63":9223372036854775808,"u64max":18446744073709551615,)"
              R"("over64":18446744073709551616,"negzero":-0.0})");
  EXPECT_EQ(1, p["int"].GetInt64());
  EXPECT_EQ(1.0, p["frac"].GetDouble());
  EXPECT_EQ(100.0, p["exp"].GetDouble());
  EXPECT_EQ(2147483647, p["i32max"].GetInt64());
  EXPECT_EQ(-2147483648LL, p["i32min"].GetInt64());
  EXPECT_EQ(2147483648LL, p["over32"].GetInt64());
  EXPECT_EQ(std::numeric_limits<long long>::max(), p["i64max"].GetInt64());
  EXPECT_EQ(std::numeric_limits<long long>::min(), p["i64min"].GetInt64());
  EXPECT_EQ(PropertyTypes::Array, p["over63"].Type());
  EXPECT_EQ(0u, p["over63"].Count());
  EXPECT_EQ(PropertyTypes::Array, p["u64max"].Type());
  EXPECT_EQ(18446744073709551616.0, p["over64"].GetDouble());
  // Beyond the range of a double, the JSON library's conversion may give an infinity.
  EXPECT_TRUE(std::isinf(ReadNew("[467370959999999999999e308]")["0"].GetDouble()));
  EXPECT_TRUE(std::signbit(p["negzero"].GetDouble()));
}

// Comparing bits tells -0.0 from 0.0, which == cannot. The copy through memcpy avoids reading a
// double through a pointer to another type.
std::uint64_t BitsOf(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return bits;
}

TEST(JsonReader, DoublesComeBackBitForBit) {
  const double cases[] = {0.1,
                          1e-7,
                          1e300,
                          -2.5e-300,
                          123456.789,
                          1.0 / 3.0,
                          2.2250738585072011e-308,
                          2.2250738585072014e-308,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          9007199254740993.0,
                          0.30000000000000004,
                          1.7976931348623157e-300 * 3.0,
                          std::nextafter(1.0, 2.0),
                          -0.0};
  for (double d : cases) {
    // Written with the wrapping object but read without unwrapping, so the value is found as the
    // child "d".
    EXPECT_EQ(BitsOf(d), BitsOf(ReadNew(Write(Property("d", d), true))["d"].GetDouble())) << d;
  }
  // Beyond the range of a double: an infinity above it, zero below it.
  const Property p = ReadNew(R"({"up":467370959999999999999e308,"down":1e-400,"neg":-1e-400,)"
                             R"("small":0.)" +
                             std::string(400, '0') + "1}");
  EXPECT_EQ(std::numeric_limits<double>::infinity(), p["up"].GetDouble());
  EXPECT_EQ(BitsOf(0.0), BitsOf(p["down"].GetDouble()));
  EXPECT_EQ(BitsOf(-0.0), BitsOf(p["neg"].GetDouble()));
  EXPECT_EQ(BitsOf(0.0), BitsOf(p["small"].GetDouble()));
}

TEST(JsonReader, StringsDecodeEscapesAndKeepZeroBytes) {
  const Property p =
      ReadNew(R"({"esc":"\"\\\/\b\f\n\r\t","nul":"a\u0000b","pair":"\ud83d\ude00","bmp":"\u00e9",)"
              "\"raw\":\"\xff\xfe\",\"cut\\u0000off\":1}");
  EXPECT_EQ("\"\\/\b\f\n\r\t", p["esc"].GetString());
  EXPECT_EQ(std::string("a\0b", 3), p["nul"].GetString());
  EXPECT_EQ("\xF0\x9F\x98\x80", p["pair"].GetString());
  EXPECT_EQ("\xC3\xA9", p["bmp"].GetString());
  EXPECT_EQ("\xff\xfe", p["raw"].GetString());
  EXPECT_EQ(1, p["cut"].GetInt64());
}

TEST(JsonReader, MalformedTextIsAParseErrorWithoutCallStack) {
  // Only an object or an array may stand at the top, so bare values are refused although they are
  // valid JSON. Trailing text, comments, trailing commas, raw control bytes, a lone surrogate and
  // a leading zero are refused too. The last text begins with a NUL, so it counts as empty.
  const std::string cases[] = {
      "",
      " \n\t\r",
      "1",
      "\"s\"",
      "true",
      "false",
      "null",
      "{} x",
      "{}{}",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "// note\n{}",
      "{\"a\":NaN}",
      "{\"a\":Infinity}",
      "{\"a\":\"\x01\"}",
      "{'a':1}",
      "{\"a\":1e400}",
      "[\"\\ud800\"]",
      "[01]",
      "{\"a\" 1}",
      std::string("\0{}", 3),
  };
  for (const std::string& text : cases) {
    Property target("keep");
    target.SetChild("old", 1);
    // The target already has a child, so the print at the end of the loop would show a partial
    // load. The exception must also point into the serializer, at Deserialize.
    const JsonException e = Thrown<JsonException>([&] { Read(target, text, false); });
    EXPECT_EQ("Parse error", TagOf<ParseErrorTag>(e)) << text;
    EXPECT_EQ(std::nullopt, TagOf<CallStackTag>(e)) << text;
    EXPECT_NE(std::string::npos, ThrowFile(e).find("Core/Interfaces/PropertySerializer")) << text;
    EXPECT_NE(std::string::npos, ThrowFunction(e).find("Deserialize")) << text;
    EXPECT_EQ("keep: Array\n\told: 1\n", Printed(target)) << text;
  }
}

TEST(JsonReader, TextEndsAtTheFirstZeroByte) {
  // Seventeen bytes in all, of which the parser sees only the seven before the NUL.
  const Property p = ReadNew(std::string("{\"a\":1}\0garbage{[", 17));
  EXPECT_EQ(1, p["a"].GetInt64());
}

TEST(JsonReader, AsksForTheSizeThenReadsItOnceAndReleasesTheInput) {
  boost::intrusive_ptr<MemoryInput> in = MemoryInput::Create("[1,2]");
  Property target;
  Json::Deserialize(target, in, false);
  // The exact calls are pinned: the size is asked for once and everything is fetched with a single
  // Read. An empty input still gets its Read(0) and fails only when the text is parsed.
  EXPECT_EQ(std::vector<std::string>({"GetSize", "Read(5)"}), in->Calls());
  EXPECT_EQ(1u, in->GetRefCount());

  boost::intrusive_ptr<MemoryInput> empty = MemoryInput::Create("");
  EXPECT_THROW(Json::Deserialize(target, empty, false), JsonException);
  EXPECT_EQ(std::vector<std::string>({"GetSize", "Read(0)"}), empty->Calls());
  EXPECT_EQ(1u, empty->GetRefCount());
}

class BoastingInput : public CountedLockable<IDataInput> {
 public:
  static boost::intrusive_ptr<BoastingInput> Create() {
    return boost::intrusive_ptr<BoastingInput>(new BoastingInput);
  }
  std::uint64_t Read(void*, std::uint64_t) override {
    ++reads;
    return 0;
  }
  std::uint64_t GetPosition() override { return 0; }
  // Claims the largest possible size, which no buffer can hold. The attempt to make room throws
  // std::length_error, and the count of reads shows that this happens before any byte is asked
  // for.
  std::uint64_t GetSize() override { return std::numeric_limits<std::uint64_t>::max(); }
  bool Seek(std::uint64_t) override { return false; }
  bool IsEndOfStream() override { return true; }

  int reads = 0;

 private:
  ~BoastingInput() override = default;
};

TEST(JsonReader, ASizeBeyondMemoryFailsBeforeAnyRead) {
  boost::intrusive_ptr<BoastingInput> in = BoastingInput::Create();
  Property target;
  EXPECT_THROW(Json::Deserialize(target, in, false), std::length_error);
  EXPECT_EQ(0, in->reads);
  EXPECT_EQ(1u, in->GetRefCount());
}

TEST(JsonReader, AShortReadEndsTheTextWhereTheBytesStop) {
  Property target;
  // 7 is the length of {"a":1}, so the text ends there and the rest is never seen. With 3 bytes
  // only {"a arrives, which is a parse error.
  Json::Deserialize(target, MemoryInput::Create("{\"a\":1}trailing", 7), false);
  EXPECT_EQ(1, target["a"].GetInt64());
  EXPECT_THROW(Json::Deserialize(target, MemoryInput::Create("{\"a\":1}", 3), false),
               JsonException);
}

TEST(JsonReader, MergesIntoTheChildrenThatTheTargetHas) {
  Property target("t");
  target.SetChild("keep", 1);
  target.SetChild("a").SetChild("old", 1);
  target.SetChild("b", 5);
  // Merging is one level deep: "keep" stays because the text does not mention it, but "a" is reset
  // before it is filled, so "old" is gone. An empty object and null both leave a childless Array,
  // and of the two "k" the later one wins.
  Read(target, R"({"a":{"new":2},"b":{},"c":null,"k":1,"k":2})", false);
  EXPECT_EQ("t: Array\n\tkeep: 1\n\ta: Array\n\t\tnew: 2\n\n\tb: Array\n\n\tc: Array\n\n\tk: 2\n",
            Printed(target));
}

TEST(JsonReader, ArrayElementsAreNamedByTheCountAtTheirTurn) {
  const Property fresh = ReadNew("[10,[20],{\"x\":30}]");
  EXPECT_EQ("0", fresh[0].Name());
  EXPECT_EQ(20, fresh.ChildByPath("1/0").GetInt64());
  // A JSON array turns into an Array with numbered names, so it is written back as an object and
  // not as an array.
  EXPECT_EQ(R"({"0":10,"1":{"0":20},"2":{"x":30}})", Write(fresh, false));

  Property target("t");
  target.SetChild("a", 1);
  target.SetChild("3", 0);
  // The count is 2 at the start, so 5 goes to "2". From then on the count is 3, and 6, 7 and 8 all
  // go to the existing "3", of which only the 8 remains.
  Read(target, "[5,6,7,8]", false);
  // "2" is new; then "3" exists, is reset and reused, and the count stays at 3.
  EXPECT_EQ("t: Array\n\ta: 1\n\t3: 8\n\t2: 5\n", Printed(target));
}

TEST(JsonReader, FrameRateRatioTextBecomesARatio) {
  // The name decides, at every depth: under "frameRateRatio" the text must be a ratio and gives a
  // childless Array if it is not, while the same text under "other" stays a String. A zero
  // denominator throws.
  const Property p = ReadNew(
      R"({"frameRateRatio":"30000/1001","x":{"frameRateRatio":"29.97"},"other":"30000/1001"})");
  EXPECT_EQ(PropertyTypes::Ratio, p["frameRateRatio"].Type());
  EXPECT_EQ(Ratio(30000, 1001), p["frameRateRatio"].GetRatio());
  EXPECT_EQ(PropertyTypes::Array, p["x"]["frameRateRatio"].Type());
  EXPECT_EQ(PropertyTypes::String, p["other"].Type());
  Property target;
  EXPECT_THROW(Read(target, R"({"frameRateRatio":"3/0"})", false), boost::bad_rational);

  Property tree;
  tree.SetChild("frameRateRatio", Ratio(24000, 1001));
  EXPECT_EQ(Ratio(24000, 1001), ReadNew(Write(tree, false))["frameRateRatio"].GetRatio());
}

TEST(JsonReader, LoadErrorsPassThroughAndLeaveTheTarget) {
  Property target("t");
  // "a" comes before the empty name and is still not in the target, unlike in CopyChildrenFrom,
  // which keeps what it merged before a failure.
  EXPECT_EQ("name is empty",
            FirstLine(InvalidArgumentText([&] { Read(target, R"({"a":1,"":2,"b":3})", false); })));
  EXPECT_EQ("t: Array\n", Printed(target));

  Property scalar("s", 1);
  // An object needs SetChild for its members, while an array first needs Count to name its
  // elements, so a scalar target fails in different methods. Without members or elements neither
  // is called, and the scalar stays.
  EXPECT_EQ("SetChild", TagOf<MethodNameTag>(Thrown<MethodIsNotApplicable>(
                            [&] { Read(scalar, R"({"a":1})", false); })));
  EXPECT_EQ("Count", TagOf<MethodNameTag>(
                         Thrown<MethodIsNotApplicable>([&] { Read(scalar, "[1]", false); })));
  Read(scalar, "{}", false);
  Read(scalar, "[]", false);
  EXPECT_EQ(1, scalar.GetInt64());
}

TEST(JsonReader, UnwrapTakesTheFirstChildOfTheTarget) {
  Property target;
  Property nameless;
  nameless.SetChild("x", 1);
  EXPECT_EQ("name is empty",
            FirstLine(InvalidArgumentText([&] { Read(target, Write(nameless, true), true); })));

  Property withChildren;
  withChildren.SetChild("first", 1);
  // The text is merged first and then the first child takes the place of the target. Here that is
  // the existing "first" and not the "tree" just read, so unwrapping is meant for a target without
  // children.
  Read(withChildren, R"({"tree":{"x":1}})", true);
  EXPECT_EQ("first", withChildren.Name());
  EXPECT_EQ(1, withChildren.GetInt64());

  Property childless;
  // With nothing in the text and nothing in the target there is no first child to take.
  EXPECT_THROW(Read(childless, "{}", true), IndexIsOutOfBound);
  Property scalar("s", 1);
  EXPECT_THROW(Read(scalar, "{}", true), MethodIsNotApplicable);
}

TEST(JsonReader, WideObjectsAndArraysMergeAsNarrowOnesDo) {
  // Wide members are found through an index; the result must be what SetChild gives.
  for (int width : {8, 31, 32, 200}) {
    std::string object = "{";
    Property expected("t");
    expected.SetChild("m3", "old");
    expected.SetChild("keep", true);
    Property target = expected;
    for (int i = 0; i < width; ++i) {
      // The modulus makes names repeat: with a width of 8 they run m0 to m4 and then m0 to m2
      // again. "m3" is in the target from the start, so new, existing and repeated names are all
      // covered.
      const std::string name = "m" + std::to_string(i % (width / 2 + 1));
      object += (i ? "," : "") + ("\"" + name + "\":") + std::to_string(i);
      expected.SetChild(name) = i;
    }
    Read(target, object + "}", false);
    EXPECT_EQ(Printed(expected), Printed(target)) << width;

    std::string array = "[";
    Property expectedArray = expected;
    for (int i = 0; i < width; ++i) {
      array += (i ? "," : "") + std::to_string(i);
      // Builds the expectation with the naming rule itself, the count at each turn, so an element
      // may land on a child that already bears that number.
      expectedArray.SetChild(std::to_string(expectedArray.Count())) = i;
    }
    Read(target, array + "]", false);
    EXPECT_EQ(Printed(expectedArray), Printed(target)) << width;
  }
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, RefusesNestingBeyondTheLimit) {
  EXPECT_NO_THROW(ReadNew(Nested(detail::kMaxJsonDepth)));
  for (const std::string& text :
       {Nested(detail::kMaxJsonDepth + 1), std::string(100000, '['), std::string(100000, '{'),
        "{\"a\":" + Nested(detail::kMaxJsonDepth) + "}"}) {
    Property target;
    EXPECT_EQ("Parse error",
              TagOf<ParseErrorTag>(Thrown<JsonException>([&] { Read(target, text, false); })));
    EXPECT_EQ(0u, target.Count());
  }
}

std::string AtTheLimit(const std::string& inner) {
  // One level less than the limit, so that the single bracket of the inner text lands exactly on
  // it.
  const int depth = detail::kMaxJsonDepth - 1;
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonReader, ValuesThatLoadAsNothingCountAsALevelAtTheLimit) {
  // They leave an empty Array that the writer gives as {}, one level deeper than their text.
  const std::string refused[] = {"[null]",
                                 "[18446744073709551615]",
                                 R"({"frameRateRatio":"29.97"})",
                                 R"({"frameRateRatio\u0000x":"none"})",
                                 R"({"a":null})",
                                 "[467370959999999999999e308]"};
  for (const std::string& inner : refused) {
    Property target;
    EXPECT_EQ("Parse error", TagOf<ParseErrorTag>(Thrown<JsonException>(
                                 [&] { Read(target, AtTheLimit(inner), false); })))
        << inner;
  }
  // The near misses of the list above: the largest Int64 still loads as a value, and "29.97" is a
  // plain String under a number or another name. What is accepted here must also be readable after
  // it was written again.
  const std::string accepted[] = {"[1]",
                                  "[]",
                                  "{}",
                                  "[9223372036854775807]",
                                  R"({"frameRateRatio":"1/2"})",
                                  R"(["29.97"])",
                                  R"({"other":"29.97"})",
                                  "[1.5,true,\"s\"]"};
  for (const std::string& inner : accepted) {
    const Property tree = ReadNew(AtTheLimit(inner));
    EXPECT_NO_THROW(ReadNew(Write(tree, false))) << inner;
  }
  Property target;
  // The zero denominator is reported as itself, not as too much nesting.
  EXPECT_THROW(Read(target, AtTheLimit(R"({"frameRateRatio":"1/0"})"), false), boost::bad_rational);
}

TEST(JsonReader, LoadRefusesADeepDocumentBeforeLoading) {
  rapidjson::Document document;
  rapidjson::Value* value = &document.SetArray();
  for (int i = 0; i < 100000; ++i) {
    value->PushBack(rapidjson::Value(rapidjson::kArrayType), document.GetAllocator());
    // Steps into the array just added. The pointer stays valid because nothing more is pushed into
    // the parent after this.
    value = &(*value)[0];
  }
  Property target("t");
  target.SetChild("kept", 1);
  const JsonException e = Thrown<JsonException>([&] { Json::Load(target, document); });
  EXPECT_EQ("Parse error", TagOf<ParseErrorTag>(e));
  EXPECT_NE(std::string::npos, ThrowFunction(e).find("Load"));
  EXPECT_EQ("t: Array\n\tkept: 1\n", Printed(target));

  rapidjson::Document atTheLimit;
  value = &atTheLimit.SetArray();
  // Starts at 1 because the outermost array is already the first level, so the loop ends with
  // value at the deepest allowed one.
  for (int depth = 1; depth < detail::kMaxJsonDepth; ++depth) {
    value->PushBack(rapidjson::Value(rapidjson::kArrayType), atTheLimit.GetAllocator());
    value = &(*value)[0];
  }
  value->PushBack(rapidjson::Value(7), atTheLimit.GetAllocator());
  EXPECT_NO_THROW(Json::Load(target, atTheLimit));
  // An infinity and a null have no text value of their own and count as one more level, so either
  // of them at the deepest level is refused, while the 7 was fine.
  value->PushBack(rapidjson::Value(std::numeric_limits<double>::infinity()),
                  atTheLimit.GetAllocator());
  EXPECT_THROW(Json::Load(target, atTheLimit), JsonException);
  (*value)[1].SetNull();
  EXPECT_THROW(Json::Load(target, atTheLimit), JsonException);
}

// A host's tree with settings that a failed read must not touch.
Property HostTree() {
  // The children share names with the failing texts below, so a load that wrote anything before
  // failing would change a value or the order here.
  Property tree("host");
  Property& settings = tree.SetChild("settings");
  settings.SetChild("volume", 5);
  settings.SetChild("name", "x");
  settings.SetChild("frameRateRatio", Ratio(25, 1));
  tree.SetChild("keep", true);
  tree.SetChild("2", 7.5);
  return tree;
}

TEST(JsonReader, AFailedReadLeavesTheTargetAsItWas) {
  const std::string tooDeep =
      std::string(detail::kMaxJsonDepth, '[') + std::string(detail::kMaxJsonDepth, ']');
  const std::string cases[] = {
      R"({"settings":{"volume":1},)",                      // text ends early
      R"({"settings":{"volume":1}} x)",                    // text after the value
      R"({"settings":{"volume":1},"x":)" + tooDeep + "}",  // nested too deep
      R"({"settings":)" + AtTheLimit("[null]").substr(1),  // nothing at the deepest level
      R"({"settings":{"":0}})",                            // an empty name
      R"({"settings":{"volume":1},"":2})",                 // an empty name at the top
      R"({"settings":{"\u0000a":0}})",                     // empty up to its NUL
      R"({"settings":{"frameRateRatio":"1/0"}})",          // a zero denominator
      R"({"settings":{"volume":1},"frameRateRatio":"7/0"})",
      R"([1,2,{"":1}])",  // the target's own array
      R"([1,2,3,[)" + tooDeep + "]]",
  };
  for (const std::string& text : cases) {
    for (bool unwrap : {false, true}) {
      Property target = HostTree();
      EXPECT_ANY_THROW(Read(target, text, unwrap)) << text;
      // == compares doubles with a tolerance and ignores the order of children, while the printed
      // text shows order and names, so both are checked.
      EXPECT_TRUE(target == HostTree()) << text;
      EXPECT_EQ(Printed(HostTree()), Printed(target)) << text;
    }
    rapidjson::Document document;
    document.Parse(text.c_str());
    // Texts that are not valid JSON give no document to load. The others must fail in Load too,
    // with the same guarantee for the target.
    if (document.HasParseError()) continue;
    Property target = HostTree();
    EXPECT_ANY_THROW(Json::Load(target, document)) << text;
    EXPECT_EQ(Printed(HostTree()), Printed(target)) << text;
  }
}

TEST(JsonReader, MisusedTargetsAreLeftAsTheyWere) {
  // An object, an array and two empty texts with unwrapping: each needs children of the target at
  // some point, which a scalar cannot have.
  const std::pair<const char*, bool> cases[] = {
      {R"({"a":1,"b":2})", false}, {"[1,2]", false}, {"{}", true}, {"[]", true}};
  for (const auto& c : cases) {
    Property scalar("s", 1);
    EXPECT_THROW(Read(scalar, c.first, c.second), MethodIsNotApplicable) << c.first;
    EXPECT_EQ(1, scalar.GetInt64()) << c.first;
    EXPECT_EQ("s", scalar.Name());
  }
  Property childless("c");
  EXPECT_THROW(Read(childless, "{}", true), IndexIsOutOfBound);
  EXPECT_EQ("c: Array\n", Printed(childless));
}

TEST(JsonReader, ASuccessfulReadMergesTheWholeText) {
  Property target = HostTree();
  // "settings" appears twice and is reset each time, so neither the old children nor "volume"
  // remain, only "mute". It keeps its place in front, and "new" is added at the end.
  Read(target, R"({"settings":{"volume":9},"new":[1,2],"keep":null,"settings":{"mute":true}})",
       false);
  EXPECT_EQ(
      "host: Array\n\tsettings: Array\n\t\tmute: 1\n\n\tkeep: Array\n\n\t2: 7.5\n"
      "\tnew: Array\n\t\t0: 1\n\t\t1: 2\n\n",
      Printed(target));
  Read(target, "[10,20,30]", false);  // named by the count: "4", "5", "6"
  EXPECT_EQ(7u, target.Count());
  EXPECT_EQ(10, target["4"].GetInt64());
  EXPECT_EQ(20, target["5"].GetInt64());
  EXPECT_EQ(30, target["6"].GetInt64());
}

// ---- round trips ----

// Trees of every type from a fixed seed: names with escapes and NUL bytes, deep and wide
// Arrays, doubles of any bit pattern.
class TreeGenerator {
 public:
  // The seed fixes the whole sequence, so a failing seed can be run again and gives the same tree.
  explicit TreeGenerator(std::uint64_t seed) : random(seed) {}

  Property Tree() {
    Property root("root");
    Fill(root, 0);
    Property& deep = root.SetChild("deep");
    Property* level = &deep;
    // As deep as the reader takes, the wrapping object included.
    for (int depth = 3; depth < detail::kMaxJsonDepth; ++depth) level = &level->SetChild("d");
    level->SetChild("leaf", Double());
    Property& wide = root.SetChild("wide");
    for (int i = 0; i < 300; ++i) AddScalar(wide, UniqueName(i));
    return root;
  }

 private:
  std::uint64_t Next() { return random(); }
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

  std::string Bytes(int length) {
    static const char kSpecial[] = "\"\\/\b\f\n\r\t\x01\x1f\x7f";
    std::string text;
    for (int i = 0; i < length; ++i) {
      switch (Below(4)) {
        // The - 1 leaves out the literal's closing NUL. A NUL can still come from the next case,
        // which draws from all 256 byte values.
        case 0: text += kSpecial[Below(sizeof(kSpecial) - 1)]; break;
        case 1: text += static_cast<char>(Below(256)); break;
        default: text += static_cast<char>('a' + Below(26)); break;
      }
    }
    return text;
  }

  // Sibling names differ before any NUL byte, where the text cuts them.
  std::string UniqueName(int index) {
    // Uniqueness matters because the reader merges equal names into one child. Removing the NUL
    // bytes from the prefix keeps "#" and the index in front of any cut, so siblings still differ
    // when the part after a NUL is lost.
    std::string prefix = Bytes(Below(6));
    prefix.erase(std::remove(prefix.begin(), prefix.end(), '\0'), prefix.end());
    std::string name = prefix + "#" + std::to_string(index);
    if (Below(4) == 0) name += std::string(1, '\0') + Bytes(3);
    return name;
  }

  double Double() {
    static const double kSpecial[] = {0.0,
                                      -0.0,
                                      0.1,
                                      1e16,
                                      1e17,
                                      5e-324,
                                      2.2250738585072011e-308,
                                      std::numeric_limits<double>::max(),
                                      100.0};
    if (Below(4) == 0) return kSpecial[Below(sizeof(kSpecial) / sizeof(kSpecial[0]))];
    double d;
    // Draws until the bits form a finite number, since infinities and NaN are written as null and
    // could not come back.
    do {
      const std::uint64_t bits = Next();
      std::memcpy(&d, &bits, sizeof(d));
    } while (!std::isfinite(d));
    return d;
  }

  void AddScalar(Property& parent, const std::string& name) {
    switch (Below(7)) {
      case 0: parent.AddNamed(Property(name, Below(2) == 0)); break;
      case 1: parent.AddNamed(Property(name, Double())); break;
      case 2: parent.AddNamed(Property(name, static_cast<long long>(Next()))); break;
      case 3: parent.AddNamed(Property(name, Bytes(Below(40)))); break;
      case 4:
        // The shifts keep both parts in range: the numerator lies from -2^62 to below 2^62 and the
        // denominator from 1 to 2^62, so it is never zero or negative.
        parent.AddNamed(Property(name, Ratio(static_cast<long long>(Next() >> 1) - (1LL << 62),
                                             1 + static_cast<long long>(Next() >> 2))));
        break;
      case 5: {  // read back as a Ratio, whose text takes 32-bit parts only
        Property& ratios = parent.AddNamed(Property(name));
        ratios.SetChild(std::string(detail::kFrameRateRatioKey),
                        Ratio(static_cast<int>(Next()), 1 + Below(1 << 30)));
        break;
      }
      default: parent.AddNamed(EmptyValue(name)); break;
    }
  }

  void Fill(Property& parent, int depth) {
    const int count = Below(8);
    for (int i = 0; i < count; ++i) {
      const std::string name = UniqueName(i);
      // The depth limit ends the recursion, and about one child in three becomes an Array until
      // then.
      if (depth < 6 && Below(3) == 0) {
        Fill(parent.AddNamed(Property(name)), depth + 1);
      } else {
        AddScalar(parent, name);
      }
    }
  }

  std::mt19937_64 random;
};

// What reading the text of `tree` gives: names cut at their NUL, Empty as an empty Array, a
// Ratio as its text unless it is a "frameRateRatio".
Property AsRead(const Property& tree) {
  // Going through c_str() cuts the name at its first NUL byte, as the writer does.
  const std::string name = tree.Name().c_str();
  switch (tree.Type()) {
    case PropertyTypes::Empty: return Property(name);
    case PropertyTypes::Ratio:
      if (name == detail::kFrameRateRatioKey) return Property(name, tree.GetRatio());
      // std::to_string writes plain digits even under a global C++ locale with grouping, so the
      // expectation holds in the grouping test as well.
      return Property(name, std::to_string(tree.GetRatio().numerator()) + "/" +
                                std::to_string(tree.GetRatio().denominator()));
    case PropertyTypes::Array: {
      Property array(name);
      for (const Property& child : tree) array.AddNamed(AsRead(child));
      return array;
    }
    default: {
      Property scalar(name);
      scalar.CopyDataFrom(tree);
      return scalar;
    }
  }
}

// Equal in order, name for name, with doubles bit for bit.
::testing::AssertionResult Identical(const Property& a, const Property& b,
                                     const std::string& path) {
  // Types are compared first, because the getters below are only valid for the type of a.
  if (a.Name() != b.Name() || a.Type() != b.Type()) {
    return ::testing::AssertionFailure() << "at " << path << ": names or types differ";
  }
  switch (a.Type()) {
    case PropertyTypes::Double:
      if (BitsOf(a.GetDouble()) != BitsOf(b.GetDouble())) {
        return ::testing::AssertionFailure()
               << "at " << path << ": " << a.GetDouble() << " vs " << b.GetDouble();
      }
      break;
    case PropertyTypes::Array: {
      // Equal counts are required before the loop, which advances the iterator over b without
      // checking for its end.
      if (a.Count() != b.Count())
        return ::testing::AssertionFailure() << "at " << path << ": counts";
      auto other = b.begin();
      for (const Property& child : a) {
        const auto result = Identical(child, *other++, path + "/" + child.Name());
        if (!result) return result;
      }
      break;
    }
    default:
      // The other types have no tolerance, so 0 has no effect. Doubles are handled above, because
      // a strict tolerance of 0 would refuse even equal ones.
      if (!a.IsEqual(b, 0)) return ::testing::AssertionFailure() << "at " << path << ": values";
  }
  return ::testing::AssertionSuccess();
}

void ExpectExactRoundTrips() {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const Property tree = TreeGenerator(seed).Tree();
    // The text loses some things on purpose, such as the bytes of a name after a NUL, so the
    // result is compared with this prediction and not with the tree itself.
    const Property expected = AsRead(tree);
    const std::string text = Write(tree, true);
    Property back;
    Read(back, text, true);
    EXPECT_TRUE(Identical(expected, back, "root")) << "seed " << seed;
    EXPECT_TRUE(back.IsEqual(expected, 0)) << "seed " << seed;
    // What was read is written back the same way, again and again.
    const std::string again = Write(back, true);
    Property twice;
    Read(twice, again, true);
    // After one reading nothing more may change: the second tree must be identical to the first,
    // and its text the same as the text it was read from.
    EXPECT_TRUE(Identical(back, twice, "root")) << "seed " << seed;
    EXPECT_TRUE(again == Write(twice, true)) << "seed " << seed;
  }
}

TEST(JsonRoundTrip, GeneratedTreesComeBackExactly) { ExpectExactRoundTrips(); }

TEST(JsonRoundTrip, GeneratedTreesComeBackExactlyUnderAGroupingLocale) {
  struct Grouping : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The facet changes the decimal point as well as the grouping, so any number that passed through
  // the global locale would break the round trip.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new Grouping));
  ExpectExactRoundTrips();
  std::locale::global(previous);
}

TEST(JsonReader, TheDeepestAcceptedTreeIsSafeToUseOnASmallStack) {
  const std::string text = std::string(detail::kMaxJsonDepth, '[') + "\"leaf\"" +
                           std::string(detail::kMaxJsonDepth, ']');
  Testing::RunOnStackOf(kSmallStack, [&] {
    // Reading, copying, comparing, printing, writing and finally destroying the trees all run
    // inside this function, so each of them must manage the deepest accepted nesting on the small
    // stack. A higher depth limit would have to pass here too.
    Property tree = ReadNew(text);
    Property copy = tree;
    EXPECT_TRUE(copy == tree);
    std::ostringstream printed;
    PrintCorePropertyValue(tree, 0, printed, true, true);
    EXPECT_EQ(Write(copy, false), Write(tree, false));
    Property back;
    Read(back, Write(tree, false), false);
    EXPECT_TRUE(back == tree);
  });
}

}  // namespace
