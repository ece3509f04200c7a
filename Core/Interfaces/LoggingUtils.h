#pragma once

// Setting glog's verbosity and buffering levels, also from the environment.
// Implemented in LoggingUtils.cpp.

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Logging {

/// Sets glog's verbosity level (FLAGS_v) and logs the new value at INFO.
ZELVAN_API void SetLogLevel(int level);
/// Sets glog's buffering level (FLAGS_logbuflevel) and logs the new value at INFO.
ZELVAN_API void SetLogBufLevel(int level);
/// Sets the verbosity level from the leading number of GLOG_v; false, with a WARNING when the
/// variable is set, if there is no usable number.
ZELVAN_API bool ResetLogLevelToEnvironment();
/// Sets the buffering level from the leading number of GLOG_buflevel; false, with a WARNING
/// when the variable is set, if there is no usable number.
ZELVAN_API bool ResetLogBufLevelToEnvironment();

}  // namespace Logging
}  // namespace Zelvan
