/*
 * Reads and sets a file's access and modification times through its open descriptor, to the
 * nanosecond, so a rename of its path meanwhile does not matter.
 */
#include "Core/Interfaces/linux/FileTimes.h"

#include <sys/stat.h>

namespace Zelvan {
namespace Core {
namespace platform {

bool ReadFileTimes(int fd, FileTimes& times) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  times = {status.st_atim.tv_sec, status.st_atim.tv_nsec, status.st_mtim.tv_sec,
           status.st_mtim.tv_nsec};
  return true;
}

bool WriteFileTimes(int fd, const FileTimes& times) {
  // futimens expects the access time first, then the modification time.
  const struct timespec both[2] = {
      {static_cast<time_t>(times.accessSeconds), static_cast<long>(times.accessNanoseconds)},
      {static_cast<time_t>(times.modificationSeconds),
       static_cast<long>(times.modificationNanoseconds)}};
  return futimens(fd, both) == 0;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
