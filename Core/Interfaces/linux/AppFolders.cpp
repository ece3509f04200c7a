#include "Core/Interfaces/linux/AppFolders.h"

#include <cstddef>
#include <cstdlib>

#include "Core/Interfaces/linux/SymbolicLink.h"

namespace Zelvan {
namespace Core {
namespace platform {

std::string ExecutablePath() {
  std::string path;
  ReadSymbolicLink("/proc/self/exe", path);
  return path;
}

std::string CommonAppDataDir() {
  // Relative entries are invalid in this list and are passed over.
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr ? dirs : "";
  std::size_t begin = 0;
  while (begin <= list.size()) {
    std::size_t end = list.find(':', begin);
    if (end == std::string::npos) end = list.size();
    if (end > begin && list[begin] == '/') return list.substr(begin, end - begin);
    begin = end + 1;
  }
  return "/usr/local/share";
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
