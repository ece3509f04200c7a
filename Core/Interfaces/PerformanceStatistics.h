#pragma once

// The statistics trees that processing modules report: their key names and the helpers that
// build them. Implemented in PerformanceStatistics.cpp.

#include <string>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/Property.h"

namespace Zelvan {
namespace Core {

/// The key names of the statistics trees that processing modules report.
class ZELVAN_API PerformanceTimer {
 public:
  static const std::string CLASS_NAME;  ///< "Class name"
  static const std::string TIME;        ///< "Working time"
  static const std::string COUNT;       ///< "Processed data count"
  static const std::string INFO;        ///< "Info"
  static const std::string CODEC;       ///< "Codec"
  static const std::string IMPL_NAME;   ///< "Impl ID"

  PerformanceTimer();
  PerformanceTimer(const PerformanceTimer&);
  PerformanceTimer(PerformanceTimer&&);
  PerformanceTimer& operator=(const PerformanceTimer&);
  PerformanceTimer& operator=(PerformanceTimer&&);
  ~PerformanceTimer();

  /// Does nothing.
  void AddStatistics(const Property& statistics) const;
  /// Does nothing; `statistics` stays as it was.
  void GetStatistics(Property& statistics) const;
};

/// The class part of a qualified function name: the text before its last "::".
ZELVAN_API const std::string ExtractClassName(const std::string& name);

/// The statistics of one module: class name, working time in seconds from `time` in
/// microseconds, the processed count and, when it is not 0, milliseconds per item.
ZELVAN_API Property MakeStatistics(const std::string& name, long long time,
                                   unsigned long long count);

/// The tree of a module that collects no statistics: one item under an unnamed root.
ZELVAN_API Property GetNoImplItem(const std::string& name);

/// An empty tree to which a host adds the modules' statistics.
ZELVAN_API Property GetRootItem();

}  // namespace Core
}  // namespace Zelvan
