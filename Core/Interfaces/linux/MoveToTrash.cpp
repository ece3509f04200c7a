#include "Core/Interfaces/linux/MoveToTrash.h"

#include <gio/gio.h>
#include <glog/logging.h>

#include "Core/Interfaces/detail/ContainsNul.h"

namespace Zelvan {
namespace Core {
namespace platform {

bool MoveToTrash(const std::string& path) {
  // GIO takes a C string: the text before a NUL would name another item. No file name holds
  // a NUL, so such a path names nothing that is there.
  if (detail::ContainsNul(path)) return false;

  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
  g_object_unref(file);
  if (moved) return true;

  const int code = error != nullptr ? error->code : G_IO_ERROR_FAILED;
  g_clear_error(&error);
  LOG(ERROR) << "Moving to trash failed with code:" << code;
  return false;
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
