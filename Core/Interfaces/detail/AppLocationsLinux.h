#pragma once

// The locations of a Linux process, and the canonical form they are given in.

#include <string>

#include "Core/Interfaces/AppLocations.h"

namespace Zelvan {
namespace Core {
namespace detail {

/// The canonical form of `path` with preferred separators; `path` itself when that cannot be
/// made, for instance because it does not exist.
ioPath SafeCanonical(const ioPath& path);

/// The canonical folder of the executable file at `executablePath`, whose bytes are taken as the
/// system gave them, whatever their encoding.
ioPath ExecutableDirOf(const std::string& executablePath);

/// The answers of AppLocations::GetLocations.
class AppLocationsLinux : public virtual AppLocations {
 public:
  ioPath GetExecutableDir() const override;
  ioPath GetFontConfigPath() const override;
  ioPath GetDataDir() const override;
  ioPath GetDataPath(const ioPath& relative) const override;
  ioPath GetLibraryPath() const override;
};

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
