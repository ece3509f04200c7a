#include "Core/Interfaces/SetSysEnvironmentVariable.h"

#include "Core/Interfaces/TextConversions.h"
#include "Core/Interfaces/linux/Environment.h"

namespace Zelvan {
namespace Core {

void SetSysEnvironmentVariable(const std::string& name, const std::string& value) {
  // Both are checked before anything is set, so that bad text changes nothing.
  static_cast<void>(WstringFromUtf8(name));
  static_cast<void>(WstringFromUtf8(value));
  platform::SetEnvironmentVariable(name, value);
}

}  // namespace Core
}  // namespace Zelvan
