// The JSON text of the shared 100,000-value tree through in-memory streams, against RapidJSON's
// own writer and reader on the same document and against nlohmann::json's dump and parse of the
// same data. The peak memory of reading is measured by counting the heap in this program.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Interfaces/PropertySerializer.h"
#include "bench/support/BenchmarkTree.h"
#include "tests/support/HostObject.h"

// ---- heap accounting while a measurement runs, in usable bytes ----

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_heapBytes{0};
std::atomic<long long> g_heapPeak{0};

void* Counted(void* pointer) {
  if (pointer != nullptr && g_counting.load(std::memory_order_relaxed)) {
    const long long now = g_heapBytes += static_cast<long long>(malloc_usable_size(pointer));
    long long peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
  }
  return pointer;
}

void Uncounted(void* pointer) {
  if (pointer != nullptr && g_counting.load(std::memory_order_relaxed))
    g_heapBytes -= static_cast<long long>(malloc_usable_size(pointer));
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* pointer, size_t size) {
  Uncounted(pointer);
  void* moved = __libc_realloc(pointer, size);
  if (moved == nullptr && size != 0) Counted(pointer);  // the old block stays
  return Counted(moved);
}
void free(void* pointer) {
  Uncounted(pointer);
  __libc_free(pointer);
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** result, size_t alignment, size_t size) {
  *result = memalign(alignment, size);
  return *result != nullptr || size == 0 ? 0 : 12;  // ENOMEM
}
}

namespace {

using namespace Zelvan;
using Core::Property;
namespace Json = Core::PropertySerializer;

// ---- in-memory streams of a host ----

class TextInput : public Testing::CountedLockable<Core::IDataInput> {
 public:
  explicit TextInput(const std::string& text) : text(text) {}
  std::uint64_t Read(void* buffer, std::uint64_t size) override {
    std::memcpy(buffer, text.data(), size);
    return size;
  }
  std::uint64_t GetPosition() override { return 0; }
  std::uint64_t GetSize() override { return text.size(); }
  bool Seek(std::uint64_t) override { return false; }
  bool IsEndOfStream() override { return false; }

 private:
  const std::string& text;
};

class TextOutput : public Testing::CountedLockable<Core::IDataOutput> {
 public:
  explicit TextOutput(std::string& text) : text(text) {}
  // The library hands over one byte per call, so that case goes first.
  std::uint64_t Write(const void* data, std::uint64_t size) override {
    if (size == 1) {
      text.push_back(*static_cast<const char*>(data));
    } else {
      text.append(static_cast<const char*>(data), size);
    }
    return size;
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  std::uint64_t GetPosition() override { return text.size(); }
  bool Seek(std::uint64_t) override { return false; }
  std::uint64_t GetSize() override { return text.size(); }

 private:
  std::string& text;
};

const Property& Tree() {
  static const Property tree = Bench::BuildPropertyTree();
  return tree;
}

std::string Serialized(const Property& tree) {
  std::string text;
  Json::Serialize(tree, new TextOutput(text), true);
  return text;
}

const std::string& Text() {
  static const std::string text = Serialized(Tree());
  return text;
}

Property Deserialized(const std::string& text) {
  Property tree;
  Json::Deserialize(tree, new TextInput(text), true);
  return tree;
}

// The same data as a RapidJSON document, as Serialize builds it.
const rapidjson::Document& Document() {
  static const rapidjson::Document document = [] {
    rapidjson::Document d;
    d.Parse(Text().c_str());
    return d;
  }();
  return document;
}

std::string RapidJsonWritten(const rapidjson::Document& document) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

const nlohmann::json& JsonTree() {
  static const nlohmann::json tree = nlohmann::json{{"root", Bench::BuildJson()}};
  return tree;
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

void BM_Write_Serialize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Serialized(Tree()));
  SetBytes(state, Text().size());
}
void BM_Write_RapidJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RapidJsonWritten(Document()));
  SetBytes(state, Text().size());
}
void BM_Write_NlohmannDump(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(JsonTree().dump());
  SetBytes(state, JsonTree().dump().size());
}

// The result of a read is destroyed, and the heap settled, outside the timed part: otherwise
// the next read pays for freeing the previous tree when it asks for its first large block.
template <class Result>
void Discard(benchmark::State& state, Result& result) {
  state.PauseTiming();
  { Result gone(std::move(result)); }
  malloc_trim(0);
  state.ResumeTiming();
}

void BM_Read_Deserialize(benchmark::State& state) {
  for (auto _ : state) {
    Property tree = Deserialized(Text());
    Discard(state, tree);
  }
  SetBytes(state, Text().size());
}
void BM_Read_RapidJson(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(Text().c_str());
    Discard(state, document);
  }
  SetBytes(state, Text().size());
}
void BM_Read_NlohmannParse(benchmark::State& state) {
  const std::string text = JsonTree().dump();
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(text);
    Discard(state, tree);
  }
  SetBytes(state, text.size());
}

void BM_RoundTrip_Property(benchmark::State& state) {
  for (auto _ : state) {
    Property tree = Deserialized(Serialized(Tree()));
    Discard(state, tree);
  }
}
void BM_RoundTrip_RapidJson(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(RapidJsonWritten(Document()).c_str());
    Discard(state, document);
  }
}
void BM_RoundTrip_Nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(JsonTree().dump());
    Discard(state, tree);
  }
}

// Peak heap of one Deserialize beyond the tree it leaves, in units of the text's size.
void BM_Read_DeserializePeakMemory(benchmark::State& state) {
  const std::string& text = Text();
  double beyondTree = 0, tree = 0;
  for (auto _ : state) {
    Property target;
    g_heapBytes = 0;
    g_heapPeak = 0;
    g_counting = true;
    Json::Deserialize(target, new TextInput(text), true);
    g_counting = false;
    tree = static_cast<double>(g_heapBytes.load());
    beyondTree = static_cast<double>(g_heapPeak.load()) - tree;
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["tree_bytes"] = tree;
  state.counters["peak_beyond_tree_per_text_byte"] = beyondTree / static_cast<double>(text.size());
}
void BM_Read_RapidJsonPeakMemory(benchmark::State& state) {
  const std::string& text = Text();
  double peak = 0;
  for (auto _ : state) {
    g_heapBytes = 0;
    g_heapPeak = 0;
    g_counting = true;
    {
      rapidjson::Document document;
      document.Parse(text.c_str());
    }
    g_counting = false;
    peak = static_cast<double>(g_heapPeak.load());
  }
  state.counters["peak_per_text_byte"] = peak / static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_Write_Serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Deserialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Property)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_DeserializePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RapidJsonPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
