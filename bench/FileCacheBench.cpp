// FindRecord of a present key against a plain stat of the cached file's path: the lookup's own
// cost on top of what any look at the file costs.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "Core/Interfaces/FileCache.h"
#include "tests/support/TempDir.h"

namespace {

using Zelvan::Core::FileCache;

// A cache holding one record, under a temporary folder removed at exit.
class OneRecord {
 public:
  static OneRecord& Get() {
    static OneRecord record;
    return record;
  }
  const FileCache& cache() const { return cache_; }
  const std::string& key() const { return key_; }
  const std::string& path() const { return path_; }

 private:
  OneRecord() : cache_(Zelvan::ioPath(folder_ / "cache"), ~0ULL) {
    Zelvan::Testing::WriteFile(folder_ / "clip.mp4", "cached content");
    if (!cache_.PutRecord(key_, Zelvan::ioPath(folder_ / "clip.mp4"), 1600000000)) {
      throw std::runtime_error("cannot put the record");
    }
    path_ = cache_.FindRecord(key_).path.utf8string();
  }
  Zelvan::Testing::TempDir folder_;
  FileCache cache_;
  std::string key_ = FileCache::MakeCacheKey("https://example.org/clip.mp4");
  std::string path_;
};

void BM_FindRecord(benchmark::State& state) {
  const OneRecord& record = OneRecord::Get();
  for (auto _ : state) {
    FileCache::CacheRecord found = record.cache().FindRecord(record.key());
    benchmark::DoNotOptimize(found.time);
  }
}

void BM_StatOfTheCachedFile(benchmark::State& state) {
  const OneRecord& record = OneRecord::Get();
  struct stat status {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(stat(record.path().c_str(), &status));
    benchmark::DoNotOptimize(status.st_mtime);
  }
}

}  // namespace

BENCHMARK(BM_FindRecord);
BENCHMARK(BM_StatOfTheCachedFile);

BENCHMARK_MAIN();
