#pragma once

namespace Zelvan {
namespace Core {
namespace platform {

/// A file's access and modification times, seconds since 1970-01-01 UTC and nanoseconds.
struct FileTimes {
  long long accessSeconds = 0;
  long long accessNanoseconds = 0;
  long long modificationSeconds = 0;
  long long modificationNanoseconds = 0;

  /// Both times at `seconds` exactly.
  static FileTimes At(long long seconds) { return {seconds, 0, seconds, 0}; }
};

/// Reads the times of the open file `fd`; false on failure.
bool ReadFileTimes(int fd, FileTimes& times);
/// Sets the times of the open file `fd`; false on failure. The file system may keep other times
/// than asked for, silently, when it cannot hold them: read them back.
bool WriteFileTimes(int fd, const FileTimes& times);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
