#pragma once

// The copy of one file with a progress routine that can stop it.

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// What a progress routine answers.
enum CopyProgressAnswer : int { kCopyContinue = 0, kCopyCancel = 1 };

/// The error of a copy that its progress routine stopped.
constexpr int kCopyAborted = 1235;

/// Called with the file's size and the bytes copied so far: once when the copy starts, then after
/// each chunk.
using CopyProgressRoutine = int (*)(unsigned long long totalSize, unsigned long long transferred,
                                    void* context);

/// Copies the regular file `from` to `to`, overwriting it. Returns 0 on success, kCopyAborted
/// when the routine answered kCopyCancel, otherwise the errno of the failure; a destination
/// that was begun is removed on every failure.
int CopyFileWithProgress(const std::string& from, const std::string& to,
                         CopyProgressRoutine routine, void* context);

/// The size of the file as seeking to its end finds it; false when it cannot be opened or seeked.
bool MeasureFileSize(const std::string& path, unsigned long long* size);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
