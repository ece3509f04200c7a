#pragma once

// Setting an environment variable of the process from UTF-8 text.
// Implemented in SetSysEnvironmentVariable.cpp over linux/Environment.cpp (setenv).

#include <string>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// Sets the variable `name` to `value` (both UTF-8) in this process's environment, which child
/// processes started afterwards inherit. Text that is not valid UTF-8 throws and sets nothing.
ZELVAN_API void SetSysEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace Core
}  // namespace Zelvan
