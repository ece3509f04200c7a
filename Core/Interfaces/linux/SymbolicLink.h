#pragma once

// Reading symbolic links, shared by the platform pieces that read links of /proc.

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// The whole target of the symbolic link `link`, however long; false when it cannot be read.
bool ReadSymbolicLink(const char* link, std::string& target);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
