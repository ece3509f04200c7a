/*
 * Checks conversions between UTF-8 and two kinds of string that hold one UTF-16 code unit per
 * element, wide strings and strings of short, and also the shape of generated UUIDs. Texts are
 * written as lists of unsigned units, and small helpers turn those into the string type a function
 * takes and turn its result back for comparison. One table of well-formed pairs runs in both
 * directions; the malformed tables run through each form twice, bare and behind a well-formed
 * prefix. A failure is judged by its exception type, its message and, where it has one, the value
 * it carries.
 */
#include "Core/Interfaces/TextConversions.h"
#include "Core/Interfaces/detail/Utf8Validation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <utf8.h>

namespace {

using namespace Zelvan::Core;

using Units = std::vector<unsigned>;

// Copies one unit into one element even where wchar_t has 32 bits, so U+1F600 stays the two
// elements 0xD83D and 0xDE00.
std::wstring Wide(const Units& units) { return std::wstring(units.begin(), units.end()); }

std::basic_string<short> Short(const Units& units) {
  std::basic_string<short> text;
  // Units from 0x8000 up turn negative in a 16-bit short: 0xFFFD is stored as -3.
  for (unsigned unit : units) text.push_back(static_cast<short>(unit));
  return text;
}

Units UnitsOf(const std::wstring& text) { return Units(text.begin(), text.end()); }

Units UnitsOf(const std::basic_string<short>& text) {
  Units units;
  // The step through unsigned short takes the sign off again, so -3 comes back as 0xFFFD. A direct
  // conversion to unsigned would give 0xFFFFFFFD and fail the comparison.
  for (short unit : text) units.push_back(static_cast<unsigned short>(unit));
  return units;
}

// One well-formed text in both encodings. The UTF-8 side is a std::string so that it can hold a
// NUL; such a row has to pass its length, as in std::string("a\0b", 3), or the text would end
// after the 'a'.
struct Pair {
  const char* what;
  std::string utf8;
  Units utf16;
};

// The boundary row steps over each change of sequence length: 0x7F and 0x80, 0x7FF and 0x800,
// 0xFFFF and U+10000, which is the pair 0xD800, 0xDC00. 0xD7FF and 0xE000 are the neighbours of
// the surrogate range. The long row puts 16 ASCII characters before a two-byte one and 18 more
// before a four-byte one.
const std::vector<Pair> kPairs = {
    {"empty", "", {}},
    {"ascii", "Ab1", {0x41, 0x62, 0x31}},
    {"euro sign", "\xE2\x82\xAC", {0x20AC}},
    {"emoji as a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    {"embedded NUL", std::string("a\0b", 3), {0x61, 0x00, 0x62}},
    {"byte-order mark kept", "\xEF\xBB\xBFx", {0xFEFF, 0x78}},
    {"largest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"units with the top bit set", "\xEF\xBF\xBD\xD0\x96", {0xFFFD, 0x0416}},
    {"sequence length boundaries",
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
     "\xF0\x90\x80\x80",
     {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0xD800, 0xDC00}},
    {"long text past the ASCII runs", "0123456789abcdef\xD0\x96ghijklmnopqrstuvwx\xF0\x9F\x98\x80",
     {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 0x416,
      'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x',
      0xD83D, 0xDE00}},
};

TEST(TextConversions, EveryFormConvertsBothWays) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.what);
    const std::wstring wide = Wide(pair.utf16);
    EXPECT_EQ(pair.utf16, UnitsOf(WstringFromUtf8(pair.utf8)));
    EXPECT_EQ(pair.utf16,
              UnitsOf(WstringFromUtf8(pair.utf8.data(), pair.utf8.data() + pair.utf8.size())));
    EXPECT_EQ(pair.utf16, UnitsOf(Utf16FromUtf8(pair.utf8)));
    EXPECT_EQ(pair.utf8, Utf8FromWstring(wide));
    EXPECT_EQ(pair.utf8, Utf8FromWstring(wide.data(), wide.data() + wide.size()));
    EXPECT_EQ(pair.utf8, Utf8FromUtf16(Short(pair.utf16)));
  }
}

// The end pointer is exclusive and more text follows it, so a form that ran on to the terminating
// NUL would return "abc" here. Equal pointers are a valid, empty range.
TEST(TextConversions, RangeFormsTakeExactlyTheRange) {
  const wchar_t* wide = L"abc";
  EXPECT_EQ("", Utf8FromWstring(wide, wide));
  EXPECT_EQ("ab", Utf8FromWstring(wide, wide + 2));
  const char* bytes = "abc";
  EXPECT_EQ(L"", WstringFromUtf8(bytes, bytes));
  EXPECT_EQ(L"ab", WstringFromUtf8(bytes, bytes + 2));
}

// The carried field is the unit the exception must report. After a lead surrogate that is the unit
// found in place of the trail, so {0xD800, 0x0041} reports 0x0041; a lead with nothing after it
// reports itself.
struct BadUtf16 {
  const char* what;
  Units units;
  unsigned carried;
};

TEST(TextConversions, MalformedUtf16ThrowsWithTheOffendingUnit) {
  const std::vector<BadUtf16> cases = {
      {"lead surrogate at the end", {0x41, 0xD800}, 0xD800},
      {"lead surrogate before a non-trail unit", {0xD800, 0x0041}, 0x0041},
      {"two lead surrogates", {0xD800, 0xD801}, 0xD801},
      {"lone trail surrogate", {0xDC00}, 0xDC00},
      {"trail surrogate after a full pair", {0xD83D, 0xDE00, 0xDE00}, 0xDE00},
  };
  using Convert = std::function<std::string(const Units&)>;
  const std::vector<Convert> converters = {
      [](const Units& u) { return Utf8FromWstring(Wide(u)); },
      [](const Units& u) {
        const std::wstring w = Wide(u);
        return Utf8FromWstring(w.data(), w.data() + w.size());
      },
      [](const Units& u) { return Utf8FromUtf16(Short(u)); },
  };
  // Also after well-formed text, which takes another road than malformed text.
  const Units prefix = {'a', 'b', 0x416, 0x20AC, 0xD83D, 0xDE00, 'c', 'd', 'e', 'f', 'g'};
  for (const BadUtf16& bad : cases) {
    SCOPED_TRACE(bad.what);
    // The prefix ends in ASCII with its own pair complete, so the bad units start from a clean
    // state and must report the same value as they do alone.
    Units prefixed = prefix;
    prefixed.insert(prefixed.end(), bad.units.begin(), bad.units.end());
    for (const Convert& convert : converters) {
      for (const Units& units : {bad.units, prefixed}) {
        try {
          convert(units);
          // Records the failure without leaving the loops, so the other forms and rows still run.
          ADD_FAILURE() << "nothing thrown";
        } catch (const utf8::invalid_utf16& e) {
          EXPECT_EQ(bad.carried, e.utf16_word());
          EXPECT_STREQ("Invalid UTF-16", e.what());
        }
      }
    }
  }
}

TEST(TextConversions, WideElementAboveSixteenBitsIsRejectedNotCut) {
  // With a 16-bit wchar_t the cast below would itself cut the value, leaving nothing to detect.
  if (sizeof(wchar_t) <= 2) GTEST_SKIP() << "wchar_t holds only 16-bit units";
  // U+1F600 as one 32-bit element would otherwise become U+F600.
  const std::wstring text = {L'a', static_cast<wchar_t>(0x1F600)};
  try {
    Utf8FromWstring(text);
    FAIL() << "nothing thrown";
  } catch (const utf8::invalid_utf16& e) {
    // The exception holds only 16 bits, so it carries the low half of the element: 0x1F600 gives
    // 0xF600.
    EXPECT_EQ(0xF600u, e.utf16_word());
  }
  // Errors come in input order: an earlier lone surrogate is reported first.
  const std::wstring later = {static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0x1F600)};
  try {
    Utf8FromWstring(later);
    FAIL() << "nothing thrown";
  } catch (const utf8::invalid_utf16& e) {
    EXPECT_EQ(0xDC00u, e.utf16_word());
  }
}

// Lets a table row name the exception type it expects, since a type itself cannot be stored as
// data.
enum class Utf8Error { InvalidUtf8, NotEnoughRoom, InvalidCodePoint };

struct BadUtf8 {
  const char* what;
  std::string bytes;
  Utf8Error error;
  unsigned carried;  // the byte or code point; unused for NotEnoughRoom
};

// The handler that runs shows which type was really thrown, and its first check compares that with
// the row. A wrong type therefore fails as a mismatch instead of escaping from the test.
void ExpectUtf8Error(const BadUtf8& bad, const std::function<void()>& convert) {
  try {
    convert();
    ADD_FAILURE() << "nothing thrown";
  } catch (const utf8::invalid_utf8& e) {
    EXPECT_EQ(Utf8Error::InvalidUtf8, bad.error);
    EXPECT_EQ(bad.carried, e.utf8_octet());
    EXPECT_STREQ("Invalid UTF-8", e.what());
  } catch (const utf8::not_enough_room& e) {
    EXPECT_EQ(Utf8Error::NotEnoughRoom, bad.error);
    EXPECT_STREQ("Not enough space", e.what());
  } catch (const utf8::invalid_code_point& e) {
    EXPECT_EQ(Utf8Error::InvalidCodePoint, bad.error);
    EXPECT_EQ(bad.carried, e.code_point());
    EXPECT_STREQ("Invalid code point", e.what());
  }
}

// A broken or overlong sequence reports its lead byte, not the byte that breaks it: C3 28 carries
// 0xC3. Input that stops inside a sequence is a separate error with no value. Sequences of sound
// form but forbidden value report the decoded code point: ED A0 80 gives 0xD800, and F4 90 80 80
// gives 0x110000.
TEST(TextConversions, MalformedUtf8ThrowsWhatItFound) {
  const std::vector<BadUtf8> cases = {
      {"broken sequence", "\xC3\x28", Utf8Error::InvalidUtf8, 0xC3},
      {"broken after good text", "ok\xE2\x28\xA1", Utf8Error::InvalidUtf8, 0xE2},
      {"overlong NUL", "\xC0\x80", Utf8Error::InvalidUtf8, 0xC0},
      {"overlong three bytes", "\xE0\x80\xAF", Utf8Error::InvalidUtf8, 0xE0},
      {"lone continuation byte", "a\x80", Utf8Error::InvalidUtf8, 0x80},
      {"byte that never leads", "\xFF", Utf8Error::InvalidUtf8, 0xFF},
      {"ends inside a sequence", "\xE2\x82", Utf8Error::NotEnoughRoom, 0},
      {"lead byte alone at the end", "a\xF0", Utf8Error::NotEnoughRoom, 0},
      {"surrogate", "\xED\xA0\x80", Utf8Error::InvalidCodePoint, 0xD800},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Utf8Error::InvalidCodePoint, 0x110000},
  };
  // Also after well-formed text, which takes another road than malformed text.
  for (const std::string prefix : {"", "0123456789abcdef\xD0\x96\xF0\x9F\x98\x80xyz"}) {
    for (const BadUtf8& bad : cases) {
      SCOPED_TRACE(bad.what + std::string(prefix.empty() ? "" : " after a prefix"));
      const std::string bytes = prefix + bad.bytes;
      ExpectUtf8Error(bad, [&] { WstringFromUtf8(bytes); });
      ExpectUtf8Error(bad, [&] { WstringFromUtf8(bytes.data(), bytes.data() + bytes.size()); });
      ExpectUtf8Error(bad, [&] { Utf16FromUtf8(bytes); });
      // Validation alone has to fail with the same type and value as the converting forms.
      ExpectUtf8Error(bad, [&] { detail::ValidateUtf8(bytes); });
    }
  }
}

TEST(TextConversions, ValidationAcceptsWellFormedText) {
  for (const std::string text :
       {"", "plain", "\xD0\x96\xF0\x9F\x98\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"}) {
    EXPECT_NO_THROW(detail::ValidateUtf8(text)) << text;
  }
}

TEST(GenerateStringUuid, IsLowerCaseRandomVersionFour) {
  const std::string uuid = GenerateStringUuid();
  ASSERT_EQ(36u, uuid.size()) << uuid;
  for (size_t i = 0; i < uuid.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ('-', uuid[i]) << uuid;
    } else {
      // The cast matters because the character functions are undefined for negative values other
      // than EOF, which a plain char may hold.
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uuid[i])) &&
                  !std::isupper(static_cast<unsigned char>(uuid[i])))
          << uuid;
    }
  }
  // Index 14 is the version digit. Index 19 holds the variant, whose top two bits are 10, which
  // leaves 8, 9, a or b.
  EXPECT_EQ('4', uuid[14]) << uuid;
  EXPECT_NE(std::string::npos, std::string("89ab").find(uuid[19])) << uuid;
  EXPECT_NE(uuid, GenerateStringUuid());
}

}  // namespace
