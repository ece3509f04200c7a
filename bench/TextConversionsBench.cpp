// UTF-8 to UTF-16 and back over 16 MiB of mixed text (ASCII, Cyrillic, CJK, emoji), ours
// against iconv, in one run; compare the bytes_per_second figures (UTF-8 bytes in both ways).
// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving on a busy machine.

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Core/Interfaces/TextConversions.h"

namespace {

using namespace Zelvan::Core;

const std::string& Utf8Text() {
  static const std::string text = [] {
    const std::string pieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB5\xD1\x89\xD1\x91 \xD1\x8D\xD1\x82\xD0"
        "\xB8\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB"
        "\xD0\xBE\xD0\xBA. ",
        "\xE6\x96\x87\xE5\xAD\x97\xE5\x8C\x96\xE3\x81\x91\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xB9"
        "\xE3\x83\x88\xE3\x80\x82",
        "\xF0\x9F\x98\x80\xF0\x9F\x9A\x80\xF0\x9F\x8E\x89 ",
    };
    std::string all;
    const size_t target = 16u << 20;
    while (all.size() < target) {
      for (const auto& piece : pieces) all += piece;
    }
    return all;
  }();
  return text;
}

std::string Iconv(iconv_t cd, const char* in, size_t inSize, size_t outCapacity) {
  std::string out(outCapacity, '\0');
  char* inPtr = const_cast<char*>(in);
  char* outPtr = &out[0];
  size_t outLeft = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    throw std::runtime_error("iconv failed");
  }
  out.resize(out.size() - outLeft);
  return out;
}

// Runs `convert` over inputs made once from the UTF-8 text; counts UTF-8 bytes either way.
template <class Input, class Convert>
void Measure(benchmark::State& state, const Input& input, Convert convert) {
  for (auto _ : state) benchmark::DoNotOptimize(convert(input));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Utf8Text().size()));
}

// iconv from `from` to `to` over `input`, into room of `outFactor` bytes per UTF-8 byte.
void MeasureIconv(benchmark::State& state, const char* to, const char* from,
                  const std::string& input, size_t outFactor) {
  iconv_t cd = iconv_open(to, from);
  Measure(state, input, [&](const std::string& in) {
    return Iconv(cd, in.data(), in.size(), Utf8Text().size() * outFactor);
  });
  iconv_close(cd);
}

std::string Utf16LeBytes() {
  const std::basic_string<short> units = Utf16FromUtf8(Utf8Text());
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

void BM_Utf8ToUtf16_Zelvan(benchmark::State& state) {
  Measure(state, Utf8Text(), [](const std::string& in) { return Utf16FromUtf8(in); });
}

void BM_Utf8ToWstring_Zelvan(benchmark::State& state) {
  Measure(state, Utf8Text(), [](const std::string& in) { return WstringFromUtf8(in); });
}

void BM_Utf8ToUtf16_Iconv(benchmark::State& state) {
  MeasureIconv(state, "UTF-16LE", "UTF-8", Utf8Text(), 2);
}

// On Linux a wstring holds its UTF-16 units in 32-bit elements, twice the bytes of UTF-16LE;
// iconv's UTF-32 output has the same size, for a comparison of like with like.
void BM_Utf8ToUtf32_Iconv(benchmark::State& state) {
  MeasureIconv(state, "UTF-32LE", "UTF-8", Utf8Text(), 4);
}

void BM_Utf16ToUtf8_Zelvan(benchmark::State& state) {
  Measure(state, Utf16FromUtf8(Utf8Text()),
          [](const std::basic_string<short>& in) { return Utf8FromUtf16(in); });
}

void BM_WstringToUtf8_Zelvan(benchmark::State& state) {
  Measure(state, WstringFromUtf8(Utf8Text()),
          [](const std::wstring& in) { return Utf8FromWstring(in); });
}

void BM_Utf16ToUtf8_Iconv(benchmark::State& state) {
  MeasureIconv(state, "UTF-8", "UTF-16LE", Utf16LeBytes(), 1);
}

}  // namespace

BENCHMARK(BM_Utf8ToUtf16_Zelvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToWstring_Zelvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToUtf16_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToUtf32_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToUtf8_Zelvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WstringToUtf8_Zelvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToUtf8_Iconv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
