#include "Core/Interfaces/TextConversions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <utf8.h>

#include "Core/Interfaces/detail/Utf8Validation.h"

namespace Zelvan {
namespace Core {
namespace {

// Reads wide elements as UTF-16 code units. Where wchar_t is wider than 16 bits an element
// above 0xFFFF is no code unit at all; cutting it to its low bits would silently change the
// text, so it is rejected where it stands, in input order with the other errors.
class Utf16UnitReader {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = std::uint16_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const std::uint16_t*;
  using reference = std::uint16_t;

  explicit Utf16UnitReader(const wchar_t* at) : position(at) {}

  std::uint16_t operator*() const {
    const auto value = static_cast<std::uint32_t>(*position);
    if (value > 0xFFFFu) throw utf8::invalid_utf16(static_cast<std::uint16_t>(value));
    return static_cast<std::uint16_t>(value);
  }
  Utf16UnitReader& operator++() {
    ++position;
    return *this;
  }
  Utf16UnitReader operator++(int) {
    Utf16UnitReader before = *this;
    ++position;
    return before;
  }
  bool operator==(const Utf16UnitReader& other) const { return position == other.position; }
  bool operator!=(const Utf16UnitReader& other) const { return position != other.position; }

 private:
  const wchar_t* position;
};

// utf8-cpp's conversion of UTF-16 to UTF-8, appending to `result`; the authority on errors.
void AppendUtf8Checked(const wchar_t* begin, const wchar_t* end, std::string& result) {
  if (sizeof(wchar_t) > 2) {
    utf8::utf16to8(Utf16UnitReader(begin), Utf16UnitReader(end), std::back_inserter(result));
  } else {
    utf8::utf16to8(begin, end, std::back_inserter(result));
  }
}

void AppendUtf8Checked(const short* begin, const short* end, std::string& result) {
  utf8::utf16to8(begin, end, std::back_inserter(result));
}

template <class Element>
std::uint32_t UnitValue(Element element) {
  // A 16-bit element is its code unit; a wider one keeps its whole value to be checked.
  return sizeof(Element) == 2 ? static_cast<std::uint16_t>(element)
                              : static_cast<std::uint32_t>(element);
}

bool IsLeadSurrogate(std::uint32_t unit) { return unit >= 0xD800u && unit <= 0xDBFFu; }
bool IsTrailSurrogate(std::uint32_t unit) { return unit >= 0xDC00u && unit <= 0xDFFFu; }

// UTF-8 bytes of well-formed UTF-16 units: a surrogate pair's two units make four.
template <class Element>
std::size_t Utf8Length(const Element* begin, const Element* end) {
  std::size_t length = 0;
  for (const Element* p = begin; p < end; ++p) {
    const std::uint32_t unit = UnitValue(*p);
    length += unit < 0x80u ? 1 : unit < 0x800u ? 2 : (unit >= 0xD800u && unit <= 0xDFFFu) ? 2 : 3;
  }
  return length;
}

// Converted text goes through a small buffer, so the result is reserved once at its exact size
// and written once.
constexpr std::ptrdiff_t kChunk = 4096;
constexpr std::ptrdiff_t kLargestStep = 8;

// Well-formed text is converted here; at the first unit that is not, utf8-cpp takes over the
// rest, so errors are exactly its own.
template <class Element>
std::string Utf8FromUnits(const Element* begin, const Element* end) {
  std::string result;
  result.reserve(Utf8Length(begin, end));
  char chunk[kChunk];
  char* out = chunk;
  const Element* p = begin;
  while (p < end) {
    if (chunk + kChunk - out < kLargestStep) {
      result.append(chunk, static_cast<std::size_t>(out - chunk));
      out = chunk;
    }
    const std::uint32_t unit = UnitValue(*p);
    if (unit < 0x80u) {
      *out++ = static_cast<char>(unit);
      ++p;
    } else if (unit < 0x800u) {
      out[0] = static_cast<char>(0xC0u | (unit >> 6));
      out[1] = static_cast<char>(0x80u | (unit & 0x3Fu));
      out += 2;
      ++p;
    } else if (unit < 0xD800u || (unit >= 0xE000u && unit <= 0xFFFFu)) {
      out[0] = static_cast<char>(0xE0u | (unit >> 12));
      out[1] = static_cast<char>(0x80u | ((unit >> 6) & 0x3Fu));
      out[2] = static_cast<char>(0x80u | (unit & 0x3Fu));
      out += 3;
      ++p;
    } else if (IsLeadSurrogate(unit) && end - p >= 2 && IsTrailSurrogate(UnitValue(p[1]))) {
      const std::uint32_t codePoint =
          0x10000u + (((unit - 0xD800u) << 10) | (UnitValue(p[1]) - 0xDC00u));
      out[0] = static_cast<char>(0xF0u | (codePoint >> 18));
      out[1] = static_cast<char>(0x80u | ((codePoint >> 12) & 0x3Fu));
      out[2] = static_cast<char>(0x80u | ((codePoint >> 6) & 0x3Fu));
      out[3] = static_cast<char>(0x80u | (codePoint & 0x3Fu));
      out += 4;
      p += 2;
    } else {
      result.append(chunk, static_cast<std::size_t>(out - chunk));
      AppendUtf8Checked(p, end, result);
      return result;
    }
  }
  result.append(chunk, static_cast<std::size_t>(out - chunk));
  return result;
}

template <class WideString>
void AppendUtf16(std::uint32_t codePoint, WideString& result) {
  using Unit = typename WideString::value_type;
  if (codePoint > 0xFFFFu) {
    result.push_back(static_cast<Unit>(0xD7C0u + (codePoint >> 10)));
    result.push_back(static_cast<Unit>(0xDC00u + (codePoint & 0x3FFu)));
  } else {
    result.push_back(static_cast<Unit>(codePoint));
  }
}

// utf8-cpp's decoding, appending to `result`; the authority on errors. Its decoder reports a
// surrogate or a value above U+10FFFF without the value it decoded, so the sequence is decoded
// again here and the exception carries it.
template <class WideString>
void AppendUtf16Checked(const char* begin, const char* end, WideString& result) {
  const char* sequence = begin;
  try {
    while (sequence < end) {
      const char* next = sequence;
      const std::uint32_t codePoint = utf8::next(next, end);
      AppendUtf16(codePoint, result);
      sequence = next;
    }
  } catch (const utf8::invalid_code_point&) {
    throw utf8::invalid_code_point(utf8::unchecked::peek_next(sequence));
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// UTF-16 units of well-formed UTF-8: one per sequence, two for a four-byte one.
std::size_t Utf16Length(const unsigned char* begin, const unsigned char* end) {
  std::size_t length = 0;
  for (const unsigned char* p = begin; p < end; ++p) {
    length += static_cast<std::size_t>(!IsContinuation(*p)) + (*p >= 0xF0u);
  }
  return length;
}

// Well-formed sequences (those of the Unicode standard's table of well-formed UTF-8) are
// decoded here; at the first byte that does not begin one, utf8-cpp takes over the rest, so
// errors are exactly its own.
template <class WideString>
WideString Utf16FromBytes(const char* begin, const char* end) {
  using Unit = typename WideString::value_type;
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* const last = reinterpret_cast<const unsigned char*>(end);
  WideString result;
  result.reserve(Utf16Length(p, last));
  Unit chunk[kChunk];
  Unit* out = chunk;
  while (p < last) {
    if (chunk + kChunk - out < kLargestStep) {
      result.append(chunk, static_cast<std::size_t>(out - chunk));
      out = chunk;
    }
    if (last - p >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, p, sizeof eight);
      if ((eight & 0x8080808080808080ull) == 0) {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<Unit>(p[i]);
        out += 8;
        p += 8;
        continue;
      }
    }
    const unsigned int lead = p[0];
    const std::ptrdiff_t left = last - p;
    if (lead < 0x80u) {
      *out++ = static_cast<Unit>(lead);
      p += 1;
      continue;
    }
    if (lead >= 0xC2u && lead <= 0xDFu && left >= 2 && IsContinuation(p[1])) {
      *out++ = static_cast<Unit>(((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu));
      p += 2;
      continue;
    }
    if (lead >= 0xE0u && lead <= 0xEFu && left >= 3) {
      const unsigned int low = lead == 0xE0u ? 0xA0u : 0x80u;
      const unsigned int high = lead == 0xEDu ? 0x9Fu : 0xBFu;
      if (p[1] >= low && p[1] <= high && IsContinuation(p[2])) {
        *out++ = static_cast<Unit>(((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) |
                                   (p[2] & 0x3Fu));
        p += 3;
        continue;
      }
    }
    if (lead >= 0xF0u && lead <= 0xF4u && left >= 4) {
      const unsigned int low = lead == 0xF0u ? 0x90u : 0x80u;
      const unsigned int high = lead == 0xF4u ? 0x8Fu : 0xBFu;
      if (p[1] >= low && p[1] <= high && IsContinuation(p[2]) && IsContinuation(p[3])) {
        const std::uint32_t codePoint = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                                        ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        out[0] = static_cast<Unit>(0xD7C0u + (codePoint >> 10));
        out[1] = static_cast<Unit>(0xDC00u + (codePoint & 0x3FFu));
        out += 2;
        p += 4;
        continue;
      }
    }
    result.append(chunk, static_cast<std::size_t>(out - chunk));
    AppendUtf16Checked(reinterpret_cast<const char*>(p), end, result);
    return result;
  }
  result.append(chunk, static_cast<std::size_t>(out - chunk));
  return result;
}

}  // namespace

std::string Utf8FromWstring(const std::wstring& text) {
  return Utf8FromUnits(text.data(), text.data() + text.size());
}

std::string Utf8FromWstring(const wchar_t* begin, const wchar_t* end) {
  return Utf8FromUnits(begin, end);
}

std::wstring WstringFromUtf8(const std::string& text) {
  return Utf16FromBytes<std::wstring>(text.data(), text.data() + text.size());
}

std::wstring WstringFromUtf8(const char* begin, const char* end) {
  return Utf16FromBytes<std::wstring>(begin, end);
}

std::basic_string<short> Utf16FromUtf8(const std::string& text) {
  return Utf16FromBytes<std::basic_string<short>>(text.data(), text.data() + text.size());
}

std::string Utf8FromUtf16(const std::basic_string<short>& text) {
  return Utf8FromUnits(text.data(), text.data() + text.size());
}

namespace detail {

void ValidateUtf8(const std::string& text) {
  const auto invalid = utf8::find_invalid(text.begin(), text.end());
  if (invalid == text.end()) return;
  // The conversion's own check, from the first malformed sequence: its exception, its value.
  std::wstring ignored;
  AppendUtf16Checked(text.data() + (invalid - text.begin()), text.data() + text.size(), ignored);
}

}  // namespace detail

std::string GenerateStringUuid() {
  // A generator of its own per call: seeded from the system's random source, never shared.
  boost::uuids::random_generator_mt19937 generate;
  return boost::uuids::to_string(generate());
}

}  // namespace Core
}  // namespace Zelvan
