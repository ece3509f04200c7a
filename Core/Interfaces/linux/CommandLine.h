#pragma once

// The process's own command line, as the system recorded it when the program was started.

#include <string>
#include <vector>

namespace Zelvan {
namespace Core {
namespace platform {

/// The arguments of the calling process, the program first; empty when they cannot be read.
std::vector<std::string> CommandLineArguments();

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
