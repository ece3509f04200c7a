#pragma once

// The platform half of process discovery: the process list, each process's executable and its
// command line.

#include <string>
#include <vector>

namespace Zelvan {
namespace Core {
namespace platform {

/// The step of a command-line read that failed.
enum class CommandLineStep { Open, Read };

/// The system's processes; tests put a fake in place of the system's table.
class ProcessTable {
 public:
  virtual ~ProcessTable();

  /// Appends the ids of every running process, in the system's order; false when the list
  /// cannot be read.
  virtual bool ListIds(std::vector<unsigned long>& ids) const = 0;
  /// The full path of the process's executable, also when that file has since been deleted or
  /// replaced; false when it cannot be read, for instance because the process has ended or has
  /// no executable.
  virtual bool ReadImagePath(unsigned long id, std::string& path) const = 0;
  /// The process's raw command line, each argument followed by a NUL; 0 on success, otherwise
  /// the error code, with `failed` naming the step.
  virtual int ReadCommandLine(unsigned long id, std::string& commandLine,
                              CommandLineStep& failed) const = 0;
};

/// The table in use: the processes of /proc, unless a test replaced it.
const ProcessTable& CurrentProcessTable();
/// Puts `replacement` in use (null: the system's); returns the table that was in use, the
/// system's when none was replaced, never null.
const ProcessTable* ReplaceProcessTable(const ProcessTable* replacement);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
