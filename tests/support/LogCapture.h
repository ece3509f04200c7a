#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <glog/logging.h>

namespace Zelvan {
namespace Testing {

/// One captured log line.
struct LogLine {
  google::LogSeverity severity;
  std::string file;  ///< the source file as glog reports it (its base name)
  int line;
  std::string message;
};

/// Captures every glog line written while it lives, from any thread.
class LogCapture : public google::LogSink {
 public:
  LogCapture();
  ~LogCapture() override;

  void send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename,
            int line, const struct ::tm* tmTime, const char* message,
            size_t messageLen) override;

  std::vector<LogLine> Lines() const;
  /// The captured lines of one severity, messages only.
  std::vector<std::string> Messages(google::LogSeverity severity) const;

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace Testing
}  // namespace Zelvan
