/*
 * Builds the small Property trees in which modules report their work. MakeStatistics fills one
 * flat item, GetNoImplItem puts a notice under a root, and both shorten a qualified function name
 * to its class through ExtractClassName.
 */
#include "Core/Interfaces/PerformanceStatistics.h"

namespace Zelvan {
namespace Core {

const std::string PerformanceTimer::CLASS_NAME = "Class name";
const std::string PerformanceTimer::TIME = "Working time";
const std::string PerformanceTimer::COUNT = "Processed data count";
const std::string PerformanceTimer::INFO = "Info";
const std::string PerformanceTimer::CODEC = "Codec";
const std::string PerformanceTimer::IMPL_NAME = "Impl ID";

PerformanceTimer::PerformanceTimer() = default;
PerformanceTimer::PerformanceTimer(const PerformanceTimer&) = default;
PerformanceTimer::PerformanceTimer(PerformanceTimer&&) = default;
PerformanceTimer& PerformanceTimer::operator=(const PerformanceTimer&) = default;
PerformanceTimer& PerformanceTimer::operator=(PerformanceTimer&&) = default;
PerformanceTimer::~PerformanceTimer() = default;

void PerformanceTimer::AddStatistics(const Property&) const {}
void PerformanceTimer::GetStatistics(Property&) const {}

// Cuts at the last colon and drops the character before it too, the other half of "::". In
// "Core::Reader::Read" that colon is at 13, so the first 12 characters, "Core::Reader", remain. A
// name without a colon comes back whole.
const std::string ExtractClassName(const std::string& name) {
  const std::string::size_type colon = name.rfind(':');
  if (colon == std::string::npos) return name;
  // Without this test colon - 1 would wrap round and return the whole name.
  if (colon == 0) return std::string();
  return name.substr(0, colon - 1);
}

Property MakeStatistics(const std::string& name, long long time, unsigned long long count) {
  Property statistics = GetRootItem();
  statistics.SetChild(PerformanceTimer::CLASS_NAME, ExtractClassName(name));
  statistics.SetChild(PerformanceTimer::TIME, static_cast<double>(time) / 1000000.0);
  statistics.SetChild(PerformanceTimer::COUNT, static_cast<long long>(count));
  // Guards the division. For 2000000 microseconds and a count of 50, the time is 2.0 seconds and
  // this entry 40 milliseconds.
  if (count != 0) {
    statistics.SetChild("ms per frame",
                        static_cast<double>(time) / (static_cast<double>(count) * 1000.0));
  }
  return statistics;
}

Property GetNoImplItem(const std::string& name) {
  Property root = GetRootItem();
  Property item;
  item.SetChild(PerformanceTimer::CLASS_NAME, ExtractClassName(name));
  item.SetChild(PerformanceTimer::INFO, "Statistic collection not implemented");
  root.Add(std::move(item));
  return root;
}

Property GetRootItem() { return Property(); }

}  // namespace Core
}  // namespace Zelvan
