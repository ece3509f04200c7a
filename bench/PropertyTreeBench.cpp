// The property tree against boost::property_tree::ptree and nlohmann::json on the same data:
// building 100,000 values, 10,000 lookups by path, a deep copy, and comparing with the copy.
// Child lookup by name and by index walks the child list, so its cost is also measured as the
// number of children grows from 1,000 to 100,000.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/Interfaces/Property.h"
#include "bench/support/BenchmarkTree.h"

namespace {

using namespace Zelvan;
using boost::property_tree::ptree;
using Core::Property;

// Puts three tree libraries through the same operations, one benchmark per library and operation.
// Trees, paths and names are made before the timed loop, except in the build benchmarks, where
// making the tree is the thing measured. The path lookups share one list of sample addresses,
// joined here as group, item and field with the separator each library expects. The flat
// benchmarks instead give one parent n children and look up the same 1,000 positions in each
// library, so their figures can be compared at each n.
std::vector<std::string> Paths(char separator) {
  std::vector<std::string> paths;
  for (const Bench::Address& a : Bench::SampleAddresses()) {
    paths.push_back(Bench::GroupName(a.group) + separator + Bench::ItemName(a.item) + separator +
                    Bench::FieldName(a.field));
  }
  return paths;
}

void BM_Build_Property(benchmark::State& state) {
  // The tree is a temporary that dies at the end of the statement, so each pass times destroying
  // it as well as building it. The two builds below work the same way.
  for (auto _ : state) benchmark::DoNotOptimize(Bench::BuildPropertyTree());
}
void BM_Build_Ptree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Bench::BuildPtree());
}
void BM_Build_Nlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Bench::BuildJson());
}

void BM_FindByPath_Property(benchmark::State& state) {
  const Property tree = Bench::BuildPropertyTree();
  const std::vector<std::string> paths = Paths('/');
  for (auto _ : state) {
    // Taking the address keeps the found subtree from being copied, so the loop times the search
    // alone.
    for (const std::string& path : paths) benchmark::DoNotOptimize(&tree.ChildByPath(path));
  }
}
void BM_FindByPath_Ptree(benchmark::State& state) {
  const ptree tree = Bench::BuildPtree();
  // A ptree path is split at dots by default, hence the other separator here.
  const std::vector<std::string> paths = Paths('.');
  for (auto _ : state) {
    // get_child takes a path object, so each call also converts the string to one within the timed
    // part.
    for (const std::string& path : paths) benchmark::DoNotOptimize(&tree.get_child(path));
  }
}
void BM_FindByPath_Nlohmann(benchmark::State& state) {
  const nlohmann::json tree = Bench::BuildJson();
  std::vector<nlohmann::json::json_pointer> pointers;
  // A JSON pointer must begin with a slash, so "group/item/field" becomes "/group/item/field".
  // Parsing it into its parts happens here, before the loop, and is not in the timing.
  for (const std::string& path : Paths('/')) pointers.emplace_back("/" + path);
  for (auto _ : state) {
    for (const auto& pointer : pointers) benchmark::DoNotOptimize(&tree.at(pointer));
  }
}

void BM_Copy_Property(benchmark::State& state) {
  const Property tree = Bench::BuildPropertyTree();
  // Copies from a named const tree, so this cannot turn into a move; freeing the copy is timed
  // too.
  for (auto _ : state) benchmark::DoNotOptimize(Property(tree));
}
void BM_Copy_Ptree(benchmark::State& state) {
  const ptree tree = Bench::BuildPtree();
  for (auto _ : state) benchmark::DoNotOptimize(ptree(tree));
}
void BM_Copy_Nlohmann(benchmark::State& state) {
  const nlohmann::json tree = Bench::BuildJson();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json(tree));
}

void BM_CompareWithCopy_Property(benchmark::State& state) {
  const Property tree = Bench::BuildPropertyTree();
  const Property copy = tree;
  // The two trees are equal, so there is no difference at which the comparison could stop early.
  for (auto _ : state) benchmark::DoNotOptimize(tree == copy);
}
void BM_CompareWithCopy_Ptree(benchmark::State& state) {
  const ptree tree = Bench::BuildPtree();
  const ptree copy = tree;
  for (auto _ : state) benchmark::DoNotOptimize(tree == copy);
}
void BM_CompareWithCopy_Nlohmann(benchmark::State& state) {
  const nlohmann::json tree = Bench::BuildJson();
  const nlohmann::json copy = tree;
  for (auto _ : state) benchmark::DoNotOptimize(tree == copy);
}

// One Array of n children; 1,000 lookups of names spread over all of them.
Property FlatTree(int n) {
  Property flat;
  // Child i is named "child" plus i and holds i, so a position from Spread also gives the name to
  // look up.
  for (int i = 0; i < n; ++i)
    flat.CreateChildT("child" + std::to_string(i), static_cast<long long>(i));
  return flat;
}

std::vector<int> Spread(int n) {
  std::vector<int> positions;
  // Steps by 7919, which shares no factor with 10, so for the registered sizes of 1,000 and up the
  // 1,000 positions are all different. With n = 1000 they begin 0, 919, 838 and reach every child
  // once; with n = 100000, k = 13 gives 102947 % 100000 = 2947. n must not be zero.
  for (int k = 0; k < 1000; ++k) positions.push_back(static_cast<int>((k * 7919LL) % n));
  return positions;
}

void BM_FlatLookupByName_Property(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Property flat = FlatTree(n);
  std::vector<std::string> names;
  // The names are put together before the loop, so no string building is timed.
  for (int position : Spread(n)) names.push_back("child" + std::to_string(position));
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(&flat[name]);
  }
  state.counters["children"] = n;
}
void BM_FlatLookupByName_Ptree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ptree flat;
  // push_back appends without looking for an existing key, which is fine as the names are unique.
  // The values are stored as text, the data type of a ptree.
  for (int i = 0; i < n; ++i)
    flat.push_back({"child" + std::to_string(i), ptree(std::to_string(i))});
  // Ready-made path objects keep the conversion from string out of the loop, unlike in
  // BM_FindByPath_Ptree. The names hold no dot, so each path is a single step.
  std::vector<ptree::path_type> names;
  for (int position : Spread(n)) names.emplace_back("child" + std::to_string(position));
  for (auto _ : state) {
    for (const auto& name : names) benchmark::DoNotOptimize(&flat.get_child(name));
  }
  state.counters["children"] = n;
}
void BM_FlatLookupByName_Nlohmann(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  nlohmann::json flat = nlohmann::json::object();
  // The default json object is a map sorted by key, so a lookup here is a tree search rather than
  // a walk over the children.
  for (int i = 0; i < n; ++i) flat["child" + std::to_string(i)] = i;
  std::vector<std::string> names;
  for (int position : Spread(n)) names.push_back("child" + std::to_string(position));
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(&flat.at(name));
  }
  state.counters["children"] = n;
}
void BM_FlatLookupByIndex_Property(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Property flat = FlatTree(n);
  // The same positions as in the lookup by name, so the two Property figures differ only in how a
  // child is addressed.
  const std::vector<int> positions = Spread(n);
  for (auto _ : state) {
    for (int position : positions) {
      benchmark::DoNotOptimize(&flat[static_cast<unsigned long long>(position)]);
    }
  }
  state.counters["children"] = n;
}

}  // namespace

BENCHMARK(BM_Build_Property)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Ptree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByPath_Property)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByPath_Ptree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByPath_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Property)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Ptree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWithCopy_Property)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWithCopy_Ptree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWithCopy_Nlohmann)->Unit(benchmark::kMillisecond);
// The multiplier of 10 gives three runs, with 1,000, 10,000 and 100,000 children; the number of
// lookups stays at 1,000, so growth in time comes from the size of the list.
BENCHMARK(BM_FlatLookupByName_Property)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatLookupByName_Ptree)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatLookupByName_Nlohmann)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatLookupByIndex_Property)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
