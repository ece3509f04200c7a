#pragma once

#include <string>
#include <vector>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// The name of the system family: "linux".
ZELVAN_API std::string SystemName();

/// Time since the system started, suspended time included, in microseconds.
ZELVAN_API long long GetUpTime();

/// Whether a process runs whose executable's file name is contained in `name` (ASCII letters in
/// either case) and whose command line contains `commandLinePart` (any, when empty). Only the
/// first such process is tested; its image path and id are added to `paths` and `ids` unless
/// they are there already. Throws Exception when the process list cannot be read.
ZELVAN_API bool IsProcessRunning(const std::string& name, const std::string& commandLinePart,
                                 std::vector<std::string>& paths, std::vector<unsigned long>& ids);

/// IsProcessRunning without the lists.
ZELVAN_API bool IsProcessRunning(const std::string& name, const std::string& commandLinePart);

}  // namespace Core
}  // namespace Zelvan
