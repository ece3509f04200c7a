#include "Core/Interfaces/MoveToTrash.h"

#include "Core/Interfaces/linux/MoveToTrash.h"

namespace Zelvan {
namespace Core {

bool MoveToTrash(const ioPath& path) {
  if (!path.exists()) return false;
  return platform::MoveToTrash(path.utf8string());
}

}  // namespace Core
}  // namespace Zelvan
