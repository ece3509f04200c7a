// The JSON text of the shared 100,000-value trees (both shapes) through in-memory streams,
// against RapidJSON's own writer and reader on the same document and against nlohmann::json's
// dump and parse of the same data. The peak memory of reading is measured by counting the heap
// in this program.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "Core/Interfaces/PropertySerializer.h"
#include "bench/support/BenchmarkTree.h"
#include "tests/support/MemoryStreams.h"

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

using Testing::TextInput;
using Testing::TextOutput;

std::string Serialized(const Property& tree);

// One shape of the shared tree as every peer holds it, with its text as Serialize writes it.
struct Shape {
  explicit Shape(Bench::Shape shape)
      : tree(Bench::BuildPropertyTree(Bench::kGroups, Bench::kItems, shape)),
        text(Serialized(tree)),
        json(nlohmann::json{{"root", Bench::BuildJson(Bench::kGroups, Bench::kItems, shape)}}),
        jsonText(json.dump()) {
    document.Parse(text.c_str());  // the same data as a RapidJSON document
  }

  const Property tree;
  const std::string text;
  rapidjson::Document document;
  const nlohmann::json json;
  const std::string jsonText;
};

const Shape& Mixed() {
  static const Shape shape(Bench::Shape::Mixed);
  return shape;
}
const Shape& Numeric() {
  static const Shape shape(Bench::Shape::Numeric);
  return shape;
}

std::string Serialized(const Property& tree) {
  std::string text;
  Json::Serialize(tree, new TextOutput(text), true);
  return text;
}

Property Deserialized(const std::string& text) {
  Property tree;
  Json::Deserialize(tree, new TextInput(text), true);
  return tree;
}

std::string RapidJsonWritten(const rapidjson::Document& document) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["text_bytes"] = static_cast<double>(bytes);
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

using ShapeOf = const Shape& (*)();

void Write_Serialize(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) benchmark::DoNotOptimize(Serialized(s.tree));
  SetBytes(state, s.text.size());
}
// What the host's output alone costs: the same text handed over one byte per Write, as the
// library must.
void Write_HostBytesOnly(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    std::string text;
    boost::intrusive_ptr<TextOutput> out(new TextOutput(text));
    Core::IByteDataOutput& sink = *out;
    for (const char& c : s.text) sink.Write(&c, 1);
    benchmark::DoNotOptimize(text);
  }
  SetBytes(state, s.text.size());
}
void Write_RapidJson(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) benchmark::DoNotOptimize(RapidJsonWritten(s.document));
  SetBytes(state, s.text.size());
}
void Write_NlohmannDump(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) benchmark::DoNotOptimize(s.json.dump());
  SetBytes(state, s.jsonText.size());
}

void Read_Deserialize(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    Property tree = Deserialized(s.text);
    Discard(state, tree);
  }
  SetBytes(state, s.text.size());
}
// What the finished tree alone costs: the same tree built by code, with no text at all.
void Read_TreeBuildOnly(benchmark::State& state, ShapeOf shape) {
  const Bench::Shape kind = shape == &Mixed ? Bench::Shape::Mixed : Bench::Shape::Numeric;
  for (auto _ : state) {
    Property tree = Bench::BuildPropertyTree(Bench::kGroups, Bench::kItems, kind);
    Discard(state, tree);
  }
}
void Read_RapidJson(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(s.text.c_str());
    Discard(state, document);
  }
  SetBytes(state, s.text.size());
}
void Read_NlohmannParse(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(s.jsonText);
    Discard(state, tree);
  }
  SetBytes(state, s.jsonText.size());
}

void RoundTrip_Property(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    Property tree = Deserialized(Serialized(s.tree));
    Discard(state, tree);
  }
}
void RoundTrip_RapidJson(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(RapidJsonWritten(s.document).c_str());
    Discard(state, document);
  }
}
void RoundTrip_Nlohmann(benchmark::State& state, ShapeOf shape) {
  const Shape& s = shape();
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(s.json.dump());
    Discard(state, tree);
  }
}

// Runs `work` with the heap counted from zero; gives what it left allocated and its peak.
struct HeapCount {
  double left, peak;
  double PeakBeyondLeft() const { return peak - left; }
};
template <class Work>
HeapCount Counting(Work work) {
  g_heapBytes = 0;
  g_heapPeak = 0;
  g_counting = true;
  work();
  g_counting = false;
  return {static_cast<double>(g_heapBytes.load()), static_cast<double>(g_heapPeak.load())};
}

// Heap of one Deserialize of `text`: the tree it leaves, and its peak.
HeapCount MeasureDeserialize(const std::string& text) {
  Property target;
  return Counting([&] { Json::Deserialize(target, new TextInput(text), true); });
}

// Peak heap of one Deserialize beyond the tree it leaves, in units of the text's size.
void Read_DeserializePeakMemory(benchmark::State& state, ShapeOf shape) {
  const std::string& text = shape().text;
  HeapCount heap{};
  for (auto _ : state) heap = MeasureDeserialize(text);
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["tree_bytes"] = heap.left;
  state.counters["peak_beyond_tree_per_text_byte"] =
      heap.PeakBeyondLeft() / static_cast<double>(text.size());
}
void Read_RapidJsonPeakMemory(benchmark::State& state, ShapeOf shape) {
  const std::string& text = shape().text;
  double peak = 0;
  for (auto _ : state) {
    peak = Counting([&] {
             rapidjson::Document document;
             document.Parse(text.c_str());
           }).peak;
  }
  state.counters["peak_per_text_byte"] = peak / static_cast<double>(text.size());
}

// Empty arrays nested deep, once or many times over: a tiny text for a large tree, where the
// reader's own bookkeeping per level shows.
std::string NestedEmptyArrays(int copies) {
  const std::string nested = std::string(100, '[') + std::string(100, ']');
  std::string all = "{\"root\":[" + nested;
  for (int n = 1; n < copies; ++n) all += "," + nested;
  return all + "]}";
}

void Read_NestedEmptyArraysPeakMemory(benchmark::State& state) {
  const std::string text = NestedEmptyArrays(static_cast<int>(state.range(0)));
  HeapCount heap{};
  for (auto _ : state) heap = MeasureDeserialize(text);
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["tree_bytes"] = heap.left;
  state.counters["peak_beyond_tree_per_tree_byte"] = heap.PeakBeyondLeft() / heap.left;
  state.counters["peak_beyond_tree_per_text_byte"] =
      heap.PeakBeyondLeft() / static_cast<double>(text.size());
}

void RegisterAll() {
  const std::pair<const char*, ShapeOf> shapes[] = {{"mixed", &Mixed}, {"numeric", &Numeric}};
  const std::pair<const char*, void (*)(benchmark::State&, ShapeOf)> timed[] = {
      {"Write_Serialize", &Write_Serialize},       {"Write_HostBytesOnly", &Write_HostBytesOnly},
      {"Write_RapidJson", &Write_RapidJson},       {"Write_NlohmannDump", &Write_NlohmannDump},
      {"Read_Deserialize", &Read_Deserialize},     {"Read_TreeBuildOnly", &Read_TreeBuildOnly},
      {"Read_RapidJson", &Read_RapidJson},         {"Read_NlohmannParse", &Read_NlohmannParse},
      {"RoundTrip_Property", &RoundTrip_Property}, {"RoundTrip_RapidJson", &RoundTrip_RapidJson},
      {"RoundTrip_Nlohmann", &RoundTrip_Nlohmann},
  };
  for (const auto& shape : shapes) {
    for (const auto& bench : timed) {
      benchmark::RegisterBenchmark((std::string(bench.first) + "/" + shape.first).c_str(),
                                   bench.second, shape.second)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const auto& shape : shapes) {
    benchmark::RegisterBenchmark((std::string("Read_DeserializePeakMemory/") + shape.first).c_str(),
                                 &Read_DeserializePeakMemory, shape.second)
        ->Iterations(1);
    benchmark::RegisterBenchmark((std::string("Read_RapidJsonPeakMemory/") + shape.first).c_str(),
                                 &Read_RapidJsonPeakMemory, shape.second)
        ->Iterations(1);
  }
  benchmark::RegisterBenchmark("Read_NestedEmptyArraysPeakMemory",
                               &Read_NestedEmptyArraysPeakMemory)
      ->Arg(1)
      ->Arg(2000)
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
