#pragma once

// Copying a list of files on a worker thread that reports progress and can be cancelled.
// Implemented in CopyFiles.cpp over the one-file copy of linux/FileCopy.cpp.

#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/Progress.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// Copies each pair's first file to its second (a full file path, overwritten) on a thread of
/// its own, reporting to `controller` from that thread (to a do-nothing controller when null).
/// With `wait`, returns once the copy has ended: true when every pair was copied and nothing was
/// cancelled. Without, returns at once: false only when the copy has already ended otherwise.
ZELVAN_API bool CopyFiles(const std::vector<std::pair<ioPath, ioPath>>& pairs,
                          const boost::intrusive_ptr<IProgressController>& controller, bool wait);

}  // namespace Core
}  // namespace Zelvan
