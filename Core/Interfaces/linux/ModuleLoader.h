#pragma once

// The platform half of dynamic libraries: loading, unloading and searching modules.

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// The module loader that DyLib stands on; tests put a fake in place of the system's.
class ModuleLoader {
 public:
  virtual ~ModuleLoader();

  /// Loads the module at `path` with every symbol bound now; null on failure.
  virtual void* Open(const std::string& path) = 0;
  /// Unloads `handle`; false on failure, and for a null handle, which reaches no system call.
  virtual bool Close(void* handle) = 0;
  /// The address of the entry point `name` in `handle`; null on failure.
  virtual void* GetProc(void* handle, const std::string& name) = 0;
  /// Text of the calling thread's last failure of the three calls above; empty when none.
  virtual std::string LastError() = 0;
};

/// The loader in use: the system's, unless a test replaced it.
ModuleLoader& CurrentModuleLoader();

/// Puts `replacement` in use (null: the system's); returns the loader that was in use, the
/// system's when none was replaced, never null.
ModuleLoader* ReplaceModuleLoader(ModuleLoader* replacement);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
