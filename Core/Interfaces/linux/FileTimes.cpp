#include "Core/Interfaces/linux/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Zelvan {
namespace Core {
namespace platform {

bool SetFileTimes(const std::string& path, long long seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                     {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
