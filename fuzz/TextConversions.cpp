// Every conversion must agree with utf8-cpp's own checked conversion: the same units or bytes
// for what converts, the same exception (and value) for what does not. Whatever converts must
// come back unchanged through the other direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include <utf8.h>

#include "Core/Interfaces/TextConversions.h"

using namespace Zelvan::Core;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// What a conversion ended in: its result, or which exception with which value.
struct Outcome {
  std::u16string units;
  std::string bytes;
  int error = 0;  // 0: none; 1: invalid_utf8; 2: not_enough_room; 3: invalid_code_point; 4: utf16
  std::uint32_t value = 0;
};

template <class Convert>
Outcome Run(Convert convert) {
  Outcome outcome;
  try {
    convert(outcome);
  } catch (const utf8::invalid_utf8& e) {
    outcome = Outcome{{}, {}, 1, e.utf8_octet()};
  } catch (const utf8::not_enough_room&) {
    outcome = Outcome{{}, {}, 2, 0};
  } catch (const utf8::invalid_code_point&) {
    // utf8-cpp's own decoder leaves the value out, so only the kind is compared.
    outcome = Outcome{{}, {}, 3, 0};
  } catch (const utf8::invalid_utf16& e) {
    outcome = Outcome{{}, {}, 4, e.utf16_word()};
  }
  return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.error == b.error && a.value == b.value && a.units == b.units && a.bytes == b.bytes;
}

template <class Units>
std::u16string AsUtf16(const Units& units) {
  std::u16string text;
  for (auto unit : units) text.push_back(static_cast<char16_t>(unit));
  return text;
}

void FromUtf8(const std::string& bytes) {
  const Outcome expected = Run([&](Outcome& o) {
    utf8::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(o.units));
  });
  const Outcome wide = Run([&](Outcome& o) { o.units = AsUtf16(WstringFromUtf8(bytes)); });
  const Outcome range = Run([&](Outcome& o) {
    o.units = AsUtf16(WstringFromUtf8(bytes.data(), bytes.data() + bytes.size()));
  });
  const Outcome shorts = Run([&](Outcome& o) { o.units = AsUtf16(Utf16FromUtf8(bytes)); });
  Check(Same(expected, wide) && Same(expected, range) && Same(expected, shorts));
  if (expected.error == 0) {
    Check(Utf8FromWstring(WstringFromUtf8(bytes)) == bytes);
    Check(Utf8FromUtf16(Utf16FromUtf8(bytes)) == bytes);
  }
}

void FromUtf16(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const Outcome expected = Run([&](Outcome& o) {
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(o.bytes));
  });
  const std::wstring wide(units.begin(), units.end());
  const std::basic_string<short> shorts(units.begin(), units.end());
  const Outcome fromWide = Run([&](Outcome& o) { o.bytes = Utf8FromWstring(wide); });
  const Outcome fromRange =
      Run([&](Outcome& o) { o.bytes = Utf8FromWstring(wide.data(), wide.data() + wide.size()); });
  const Outcome fromShorts = Run([&](Outcome& o) { o.bytes = Utf8FromUtf16(shorts); });
  Check(Same(expected, fromWide) && Same(expected, fromRange) && Same(expected, fromShorts));
  if (expected.error == 0) Check(Utf16FromUtf8(expected.bytes) == shorts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  FromUtf16(data, size);
  return 0;
}
