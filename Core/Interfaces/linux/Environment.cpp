#include "Core/Interfaces/linux/Environment.h"

#include <stdlib.h>

#include "Core/Interfaces/detail/ContainsNul.h"

namespace Zelvan {
namespace Core {
namespace platform {

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // The system takes C strings: an embedded NUL would set another variable, or a cut value.
  if (detail::ContainsNul(name) || detail::ContainsNul(value)) return false;
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
