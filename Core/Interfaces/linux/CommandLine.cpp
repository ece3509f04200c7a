#include "Core/Interfaces/linux/CommandLine.h"

#include <fstream>
#include <iterator>

namespace Zelvan {
namespace Core {
namespace platform {

std::vector<std::string> CommandLineArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One argument per NUL-terminated piece.
  std::vector<std::string> arguments;
  std::string::size_type begin = 0;
  while (begin < text.size()) {
    std::string::size_type end = text.find('\0', begin);
    if (end == std::string::npos) end = text.size();
    arguments.emplace_back(text, begin, end - begin);
    begin = end + 1;
  }
  return arguments;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
