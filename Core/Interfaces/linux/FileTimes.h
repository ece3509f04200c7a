#pragma once

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// Sets the file's access and modification times to `seconds` since 1970-01-01 UTC.
bool SetFileTimes(const std::string& path, long long seconds);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
