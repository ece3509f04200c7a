#pragma once

#include <string>
#include <vector>

namespace Zelvan {
namespace Core {
namespace platform {

/// This process's command-line arguments, the program first; empty when they cannot be read.
std::vector<std::string> ReadProcessArguments();

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
