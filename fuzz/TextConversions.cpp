// Whatever UTF-8 converts must come back byte for byte through both UTF-16 forms; whatever is
// rejected must be rejected by every form alike. Read as UTF-16, the input must either be
// rejected or survive the trip back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <utf8.h>

#include "Core/Interfaces/TextConversions.h"

using namespace Zelvan::Core;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Utf8RoundTrip(const std::string& bytes) {
  std::wstring wide;
  try {
    wide = WstringFromUtf8(bytes);
  } catch (const utf8::exception&) {
    bool rejected = false;
    try {
      Utf16FromUtf8(bytes);
    } catch (const utf8::exception&) {
      rejected = true;
    }
    Check(rejected);
    return;
  }
  Check(Utf8FromWstring(wide) == bytes);
  Check(Utf8FromUtf16(Utf16FromUtf8(bytes)) == bytes);
}

void Utf16RoundTrip(const uint8_t* data, size_t size) {
  std::basic_string<short> units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<short>(data[i] | (data[i + 1] << 8)));
  }
  std::string bytes;
  try {
    bytes = Utf8FromUtf16(units);
  } catch (const utf8::exception&) {
    return;
  }
  Check(Utf16FromUtf8(bytes) == units);
  const std::wstring wide = WstringFromUtf8(bytes);
  Check(Utf8FromWstring(wide.data(), wide.data() + wide.size()) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Utf8RoundTrip(std::string(reinterpret_cast<const char*>(data), size));
  Utf16RoundTrip(data, size);
  return 0;
}
