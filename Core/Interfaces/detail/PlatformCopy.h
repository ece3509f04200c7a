#pragma once

// The file copy that CopyFiles runs for each pair, replaceable so that tests can produce what a
// real copy cannot on demand (files of many gigabytes, failures at a chosen point).

#include <string>

#include "Core/Interfaces/linux/FileCopy.h"

namespace Zelvan {
namespace Core {
namespace detail {

using PlatformCopyFunction = int (*)(const std::string& from, const std::string& to,
                                     platform::CopyProgressRoutine routine, void* context);

/// Puts `copy` in place of the platform copy for the copies started afterwards (null restores
/// the real one); returns the one that was in place.
PlatformCopyFunction ReplacePlatformCopy(PlatformCopyFunction copy);

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
