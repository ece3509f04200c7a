#pragma once

// Process discovery over a given process table, so that tests can hand in a fake one.

#include <string>
#include <vector>

#include "Core/Interfaces/linux/ProcessTable.h"

namespace Zelvan {
namespace Core {
namespace detail {

/// IsProcessRunning over `table`.
bool IsProcessRunning(const platform::ProcessTable& table, const std::string& name,
                      const std::string& commandLinePart, std::vector<std::string>& paths,
                      std::vector<unsigned long>& ids);

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
