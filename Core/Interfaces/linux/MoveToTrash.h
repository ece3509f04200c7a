#pragma once

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// Moves the item at the UTF-8 `path` to the freedesktop.org trash (the user's, or that of the
/// item's own mount). A failure logs its ERROR line with GIO's code and gives false.
bool MoveToTrash(const std::string& path);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
