#pragma once

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// Sets `name` to `value` in the process environment; false when the system refused it.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
