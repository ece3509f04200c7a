#pragma once

// Moving a file or folder to the user's trash.
// Implemented in MoveToTrash.cpp over GIO's trash in linux/MoveToTrash.cpp.

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// Moves the file or folder at `path` to the user's trash. False, without a log line, when
/// nothing is there; false with an ERROR line when the move fails.
ZELVAN_API bool MoveToTrash(const ioPath& path);

}  // namespace Core
}  // namespace Zelvan
