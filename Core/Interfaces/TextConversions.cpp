#include "Core/Interfaces/TextConversions.h"

#include <cstdint>
#include <iterator>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <utf8.h>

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

  explicit Utf16UnitReader(const wchar_t* at) : at_(at) {}

  std::uint16_t operator*() const {
    const auto value = static_cast<std::uint32_t>(*at_);
    if (value > 0xFFFFu) throw utf8::invalid_utf16(static_cast<std::uint16_t>(value));
    return static_cast<std::uint16_t>(value);
  }
  Utf16UnitReader& operator++() {
    ++at_;
    return *this;
  }
  Utf16UnitReader operator++(int) {
    Utf16UnitReader before = *this;
    ++at_;
    return before;
  }
  bool operator==(const Utf16UnitReader& other) const { return at_ == other.at_; }
  bool operator!=(const Utf16UnitReader& other) const { return at_ != other.at_; }

 private:
  const wchar_t* at_;
};

std::string Utf8FromUnits(const wchar_t* begin, const wchar_t* end) {
  std::string result;
  if (sizeof(wchar_t) > 2) {
    utf8::utf16to8(Utf16UnitReader(begin), Utf16UnitReader(end), std::back_inserter(result));
  } else {
    utf8::utf16to8(begin, end, std::back_inserter(result));
  }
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

// utf8-cpp's decoder reports a surrogate or a value above U+10FFFF without the value it
// decoded, so the sequence is decoded again here and the exception carries it.
template <class WideString>
WideString Utf16FromBytes(const char* begin, const char* end) {
  WideString result;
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
  std::string result;
  utf8::utf16to8(text.begin(), text.end(), std::back_inserter(result));
  return result;
}

std::string GenerateStringUuid() {
  // A generator of its own per call: seeded from the system's random source, never shared.
  boost::uuids::random_generator_mt19937 generate;
  return boost::uuids::to_string(generate());
}

}  // namespace Core
}  // namespace Zelvan
