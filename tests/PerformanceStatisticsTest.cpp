/*
 * Checks how an operation name, a time in microseconds and an item count become an array of named
 * properties, and what is reported when no statistics are collected. The time is stored in
 * seconds, and a per-item figure in milliseconds follows only when the count is not zero.
 */
#include <gtest/gtest.h>

#include "Core/Interfaces/PerformanceStatistics.h"
#include "Core/Interfaces/PropertySerializer.h"
#include "tests/support/MemoryStreams.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using Zelvan::Testing::MemoryOutput;

TEST(PerformanceStatistics, KeyNames) {
  EXPECT_EQ("Class name", PerformanceTimer::CLASS_NAME);
  EXPECT_EQ("Working time", PerformanceTimer::TIME);
  EXPECT_EQ("Processed data count", PerformanceTimer::COUNT);
  EXPECT_EQ("Info", PerformanceTimer::INFO);
  EXPECT_EQ("Codec", PerformanceTimer::CODEC);
  EXPECT_EQ("Impl ID", PerformanceTimer::IMPL_NAME);
}

TEST(PerformanceStatistics, ExtractClassNameCutsBeforeTheLastColonPair) {
  // The class name ends one character before the last colon. In "a::b::c" that colon is at index
  // 5, so the first 4 characters, "a::b", remain; a name without a colon comes back whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Codec::Process", "Codec"},
      {"a::b::c", "a::b"},
      {"plain", "plain"},
      {":first", ""},
      {"a:b", ""},
      {"", ""},
      {"ns::Class::", "ns::Class"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, ExtractClassName(c.first)) << c.first;
}

TEST(PerformanceStatistics, MakeStatisticsInSecondsAndMillisecondsPerItem) {
  // With a count of 0 there is no fourth child, as the time per item would need a division by
  // zero.
  const Property none = MakeStatistics("Codec::Process", 1500, 0);
  EXPECT_EQ(PropertyTypes::Array, none.Type());
  EXPECT_EQ("", none.Name());
  ASSERT_EQ(3u, none.Count());
  EXPECT_EQ("Class name", none[0].Name());
  EXPECT_EQ("Codec", none[0].GetString());
  EXPECT_EQ("Working time", none[1].Name());
  EXPECT_EQ(0.0015, none[1].GetDouble());
  EXPECT_EQ("Processed data count", none[2].Name());
  EXPECT_EQ(0, none[2].GetInt64());

  // 2000000 microseconds are 2 seconds or 2000 ms, and 2000 / 4 items gives 500 ms each.
  const Property four = MakeStatistics("Codec::Process", 2000000, 4);
  ASSERT_EQ(4u, four.Count());
  EXPECT_EQ(2.0, four["Working time"].GetDouble());
  EXPECT_EQ(4, four["Processed data count"].GetInt64());
  EXPECT_EQ("ms per frame", four[3].Name());
  EXPECT_EQ(500.0, four[3].GetDouble());
}

TEST(PerformanceStatistics, HugeCountsAndNegativeTimes) {
  const unsigned long long huge = 1ULL << 63;
  const Property p = MakeStatistics("M::F", 1000, huge);
  // The count is stored as a signed 64-bit number, so 2^63 reads back negative, while the time per
  // item is worked out from the unsigned value and stays positive.
  EXPECT_LT(p["Processed data count"].GetInt64(), 0);
  EXPECT_GT(p["ms per frame"].GetDouble(), 0.0);
  EXPECT_DOUBLE_EQ(1000.0 / (9223372036854775808.0 * 1000.0), p["ms per frame"].GetDouble());

  // A negative time is passed through, not clamped: -3000 ms over 3 items is -1000 ms each.
  const Property negative = MakeStatistics("M::F", -3000000, 3);
  EXPECT_EQ(-3.0, negative["Working time"].GetDouble());
  EXPECT_EQ(-1000.0, negative["ms per frame"].GetDouble());
}

TEST(PerformanceStatistics, NoImplItemIsTheOnlyChildOfTheRoot) {
  boost::intrusive_ptr<MemoryOutput> out = MemoryOutput::Create();
  PropertySerializer::Serialize(GetNoImplItem("Codec::Process"), out, false);
  EXPECT_EQ(R"({"0":{"Class name":"Codec","Info":"Statistic collection not implemented"}})",
            out->Content());
  EXPECT_TRUE(GetRootItem().IsEmpty());
  EXPECT_EQ(PropertyTypes::Array, GetRootItem().Type());
}

TEST(PerformanceStatistics, TimerMembersChangeNothing) {
  PerformanceTimer timer;
  Property statistics = MakeStatistics("M::F", 10, 1);
  // The copy has to be taken before the timer calls, or there would be nothing unchanged to
  // compare with.
  const Property before = statistics;
  timer.AddStatistics(statistics);
  timer.GetStatistics(statistics);
  EXPECT_TRUE(before == statistics);
  PerformanceTimer other(timer);
  EXPECT_EQ(&other, &(other = timer));
  EXPECT_EQ(&other, &(other = PerformanceTimer()));
}

}  // namespace
