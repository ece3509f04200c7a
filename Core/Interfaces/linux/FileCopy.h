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

/// Copies the regular file `from` to `to`, replacing a regular file there (through a symbolic
/// link, the file it names) only once the copy is whole; the copy has the source's permission
/// bits less the umask. Returns 0 on success, kCopyAborted when the routine (which may be null)
/// answered kCopyCancel, otherwise the errno of the failure; on every failure what was at `to`
/// is left as it was and nothing of the copy remains.
int CopyFileWithProgress(const std::string& from, const std::string& to,
                         CopyProgressRoutine routine, void* context);

/// The size of the file as seeking to its end finds it; false when it cannot be opened or seeked.
bool MeasureFileSize(const std::string& path, unsigned long long* size);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
