#pragma once

// Dynamic libraries: loading, looking up entry points, unloading, and the platform's names.
// Implemented in DyLib.cpp over the module loader of linux/ModuleLoader.cpp (dlopen).

#include <string>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// Well-known places of the application; no value changes what GetLibraryPath answers.
enum class SysPaths { Library };

/// One dynamic library loaded by path, its entry points by name, and the text of the last
/// failure in place of exceptions.
class ZELVAN_API DyLib {
 public:
  /// Holds nothing.
  DyLib();
  /// Opens `modulePath`; IsOpen and GetErrorDescription tell how that went.
  explicit DyLib(const ioPath& modulePath);
  DyLib(const DyLib&) = delete;
  DyLib& operator=(const DyLib&) = delete;
  /// Unloads the module, if one is held.
  ~DyLib();

  /// Loads the module at `modulePath`, unloading the one held first; false on failure.
  bool Open(const ioPath& modulePath);
  /// Unloads the module and holds nothing afterwards, even when the unload fails.
  void Close();
  /// Holds nothing afterwards and leaves the module loaded for good.
  void Detach();
  /// The address of the entry point `name`; null on failure.
  void* GetProc(const std::string& name);
  /// Whether a module is held.
  bool IsOpen() const;
  /// The UTF-8 text of the last failure; empty after a success.
  std::string GetErrorDescription();

 private:
  static void* InnerOpen(const ioPath& modulePath);
  static bool InnerClose(void* moduleHandle);
  static void* InnerGetProc(void* moduleHandle, const std::string& name);
  static std::string InnerGetErrorDescription();

  void* handle;
  ioPath path;
  std::string errorDescription;
};

/// Makes a DyLib forget its module at scope exit, when asked, so that the module stays loaded.
class ZELVAN_API AutoDetach {
 public:
  AutoDetach(DyLib& lib, bool detach);
  AutoDetach(const AutoDetach&);
  /// Detaches the guarded DyLib when the flag is set.
  ~AutoDetach();

  /// Sets whether the guarded DyLib is detached at scope exit.
  void SetDetach(bool detach);

 private:
  bool detach;
  DyLib& lib;
};

/// The platform's file name of the module `name`: the whole name with ".so" appended.
ZELVAN_API ioPath GetPlatformModuleName(const ioPath& name);

/// The library folder of the application's locations, whatever the argument.
ZELVAN_API ioPath GetLibraryPath(SysPaths path);

}  // namespace Core
}  // namespace Zelvan
