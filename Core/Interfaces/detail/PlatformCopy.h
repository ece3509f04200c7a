#pragma once

// The file copy that CopyFiles runs for each pair, replaceable so that tests can produce what a
// real copy cannot on demand (files of many gigabytes, failures at a chosen point).

#include <string>

#include "Core/Interfaces/linux/FileCopy.h"

namespace Zelvan {
namespace Core {
namespace detail {

/// Copies one file for CopyFiles; the system's is platform::CopyFileWithProgress.
class PlatformCopy {
 public:
  virtual ~PlatformCopy();
  /// As platform::CopyFileWithProgress.
  virtual int Copy(const std::string& from, const std::string& to,
                   platform::CopyProgressRoutine routine, void* context) = 0;
};

/// The copy in use: the system's, unless a test replaced it.
PlatformCopy& CurrentPlatformCopy();
/// Puts `replacement` in use for the copies started afterwards (null: the system's); returns
/// the copy that was in use, the system's when none was replaced, never null.
PlatformCopy* ReplacePlatformCopy(PlatformCopy* replacement);

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
