/*
 * Checks that something exists at the path before handing its UTF-8 form to the platform.
 */
#include "Core/Interfaces/MoveToTrash.h"

#include "Core/Interfaces/FileUtils.h"
#include "Core/Interfaces/linux/MoveToTrash.h"

namespace Zelvan {
namespace Core {

bool MoveToTrash(const ioPath& path) {
  if (!FileExists(path)) return false;
  return platform::MoveToTrash(path.utf8string());
}

}  // namespace Core
}  // namespace Zelvan
