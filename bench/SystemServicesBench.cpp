// The system wrappers against the bare calls beneath them: DyLib::GetProc against dlsym on the
// same module, GetUpTime against clock_gettime.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <time.h>

#include <string>

#include "Core/Interfaces/DyLib.h"
#include "Core/Interfaces/OsUtils.h"

namespace {

// Each wrapper is timed beside the system call or library function it is compared with, one call
// per pass. Both symbol lookups use this module and name, and load the module before the loop.
const char kModule[] = "libm.so.6";
const std::string kEntryPoint = "cos";

void BM_DyLibGetProc(benchmark::State& state) {
  Zelvan::Core::DyLib lib{Zelvan::ioPath(kModule)};
  for (auto _ : state) benchmark::DoNotOptimize(lib.GetProc(kEntryPoint));
  // Checked after the loop, so a module that is not open gives an error instead of a figure.
  if (!lib.IsOpen()) state.SkipWithError(lib.GetErrorDescription().c_str());
}

void BM_Dlsym(benchmark::State& state) {
  // RTLD_NOW resolves the module's undefined symbols during this call, outside the timing.
  void* handle = dlopen(kModule, RTLD_NOW);
  for (auto _ : state) benchmark::DoNotOptimize(dlsym(handle, kEntryPoint.c_str()));
  dlclose(handle);
}

void BM_GetUpTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Zelvan::Core::GetUpTime());
}

void BM_ClockGettimeBoottime(benchmark::State& state) {
  for (auto _ : state) {
    timespec now{};
    // CLOCK_BOOTTIME also counts time spent suspended, which CLOCK_MONOTONIC leaves out on Linux.
    clock_gettime(CLOCK_BOOTTIME, &now);
    benchmark::DoNotOptimize(now);
  }
}

}  // namespace

BENCHMARK(BM_DyLibGetProc);
BENCHMARK(BM_Dlsym);
BENCHMARK(BM_GetUpTime);
BENCHMARK(BM_ClockGettimeBoottime);

BENCHMARK_MAIN();
