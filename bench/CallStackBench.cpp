// The call-stack text after the first walk, against Boost.Stacktrace's text at the same depth.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <boost/stacktrace.hpp>

#include "Core/Interfaces/StackTrace.h"

namespace {

template <class Body>
__attribute__((noinline)) std::string AtDepth(int depth, Body body) {
  if (depth <= 0) return body();
  std::string text = AtDepth(depth - 1, body);
  benchmark::DoNotOptimize(text.data());
  return text;
}

std::string Ours() { return Zelvan::GetCallStack(); }
std::string Peer() { return boost::stacktrace::to_string(boost::stacktrace::stacktrace()); }

void BM_GetCallStack(benchmark::State& state) {
  Ours();  // the first walk loads modules and symbol tables
  for (auto _ : state) benchmark::DoNotOptimize(AtDepth(static_cast<int>(state.range(0)), Ours));
}

void BM_BoostStacktraceToString(benchmark::State& state) {
  Peer();
  for (auto _ : state) benchmark::DoNotOptimize(AtDepth(static_cast<int>(state.range(0)), Peer));
}

// The cost of the very first walk of the process, measured once.
void BM_GetCallStackFirstCall(benchmark::State& state) {
  static double firstSeconds = [] {
    auto start = std::chrono::steady_clock::now();
    Ours();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }();
  for (auto _ : state) state.SetIterationTime(firstSeconds);
}

}  // namespace

BENCHMARK(BM_GetCallStackFirstCall)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GetCallStack)->Arg(5)->Arg(30);
BENCHMARK(BM_BoostStacktraceToString)->Arg(5)->Arg(30);

BENCHMARK_MAIN();
