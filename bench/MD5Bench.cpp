// MD5 over 64 MiB, ours against OpenSSL's, in one run; compare the bytes_per_second figures.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Core/Interfaces/MD5.h"

namespace {

// Both benchmarks hash one 64 MiB buffer, 67,108,864 bytes, filled on the first call from a fixed
// seed; each fetches it before its loop, so filling it is not timed and every run hashes identical
// bytes.
const std::vector<unsigned char>& Data() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> bytes(64u << 20);
    std::mt19937_64 random(42);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
  }();
  return data;
}

void BM_MD5_Zelvan(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    // A new hasher in each pass starts the digest afresh; its construction and the hex text are
    // timed along with the hashing.
    Zelvan::Core::MD5 md5;
    md5.update(data.data(), data.size());
    benchmark::DoNotOptimize(md5.finalize().hexdigest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_MD5_OpenSSL(benchmark::State& state) {
  const auto& data = Data();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    // Sets up, hashes and finishes in one call, leaving raw digest bytes with no hex text.
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(BM_MD5_Zelvan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5_OpenSSL)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
