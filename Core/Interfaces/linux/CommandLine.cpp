#include "Core/Interfaces/linux/CommandLine.h"

#include <fstream>
#include <iterator>

namespace Zelvan {
namespace Core {
namespace platform {

std::vector<std::string> ReadProcessArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  if (!file) return {};
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return {};

  // One argument per NUL-terminated piece; a process that rewrote its arguments may leave the
  // last one unterminated.
  std::vector<std::string> arguments;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\0', begin);
    if (end == std::string::npos) end = text.size();
    arguments.emplace_back(text, begin, end - begin);
    begin = end + 1;
  }
  return arguments;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
