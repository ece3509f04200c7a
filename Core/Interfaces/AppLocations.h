#pragma once

// Where the application's files lie: its executable's folder, data folders and library path.
// Implemented in AppLocations.cpp over linux/AppFolders.cpp (the executable, XDG_DATA_DIRS).

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// Where the application's well-known places are.
class ZELVAN_API AppLocations {
 public:
  virtual ~AppLocations();

  /// The folder of the process's executable file.
  virtual ioPath GetExecutableDir() const = 0;
  /// The font-configuration file in the maker's folder under the shared application data.
  virtual ioPath GetFontConfigPath() const = 0;
  /// The folder of the application's data files.
  virtual ioPath GetDataDir() const = 0;
  /// `relative` inside the data folder.
  virtual ioPath GetDataPath(const ioPath& relative) const = 0;
  /// The library folder.
  virtual ioPath GetLibraryPath() const = 0;

  /// The one process-wide set of locations.
  static const AppLocations& GetLocations();

 protected:
  AppLocations();
  AppLocations(const AppLocations&);
  AppLocations& operator=(const AppLocations&);
};

}  // namespace Core
}  // namespace Zelvan
