#include "Core/Interfaces/LoggingUtils.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <glog/logging.h>

namespace Zelvan {
namespace Logging {
namespace {

// Reads the leading number of `variable` as std::stoi does and hands it to `set`; a variable
// that is set but holds no usable number is logged and leaves the level alone.
bool ResetFromEnvironment(const char* variable, void (*set)(int)) {
  const char* value = std::getenv(variable);
  if (!value) return false;
  const std::string text(value);
  int level = 0;
  try {
    level = std::stoi(text);
  } catch (const std::invalid_argument&) {
    LOG(WARNING) << "Cannot get value of " << variable << ". DATA: " << text;
    return false;
  } catch (const std::out_of_range&) {
    LOG(WARNING) << "Environment value of " << variable << " out of range.";
    return false;
  }
  set(level);
  return true;
}

}  // namespace

void SetLogLevel(int level) {
  FLAGS_v = level;
  LOG(INFO) << "Current log level set to: " << FLAGS_v;
}

void SetLogBufLevel(int level) {
  FLAGS_logbuflevel = level;
  LOG(INFO) << "Current logbuf level set to: " << FLAGS_logbuflevel;
}

bool ResetLogLevelToEnvironment() { return ResetFromEnvironment("GLOG_v", SetLogLevel); }

bool ResetLogBufLevelToEnvironment() {
  return ResetFromEnvironment("GLOG_buflevel", SetLogBufLevel);
}

}  // namespace Logging
}  // namespace Zelvan
