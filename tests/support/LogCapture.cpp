/*
 * Collects glog lines by registering itself as a sink for its own lifetime, with one mutex
 * guarding the list that logging threads fill and tests read.
 */
#include "tests/support/LogCapture.h"

namespace Zelvan {
namespace Testing {

LogCapture::LogCapture() { google::AddLogSink(this); }
LogCapture::~LogCapture() { google::RemoveLogSink(this); }

void LogCapture::send(google::LogSeverity severity, const char*, const char* baseFilename,
                      int line, const struct ::tm*, const char* message, size_t messageLen) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The length bounds the copy, so the message needs no terminator.
  lines_.push_back({severity, baseFilename, line, std::string(message, messageLen)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Messages(google::LogSeverity severity) const {
  std::vector<std::string> messages;
  // Lines() returns a copy made under the lock, so the filtering runs without holding it.
  for (const LogLine& line : Lines()) {
    if (line.severity == severity) messages.push_back(line.message);
  }
  return messages;
}

}  // namespace Testing
}  // namespace Zelvan
