#include "Core/Interfaces/SetSysEnvironmentVariable.h"

#include "Core/Interfaces/detail/Utf8Validation.h"
#include "Core/Interfaces/linux/Environment.h"

namespace Zelvan {
namespace Core {

void SetSysEnvironmentVariable(const std::string& name, const std::string& value) {
  // Both are checked before anything is set, so that bad text changes nothing.
  detail::ValidateUtf8(name);
  detail::ValidateUtf8(value);
  platform::SetEnvironmentVariable(name, value);
}

}  // namespace Core
}  // namespace Zelvan
