#include "Core/Interfaces/linux/SymbolicLink.h"

#include <unistd.h>

#include <cstddef>

namespace Zelvan {
namespace Core {
namespace platform {

bool ReadSymbolicLink(const char* link, std::string& target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = readlink(link, &text[0], text.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      target.swap(text);
      return true;
    }
    text.resize(text.size() * 2);  // possibly cut short: try again with more room
  }
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
