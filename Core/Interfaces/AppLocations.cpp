#include "Core/Interfaces/AppLocations.h"

#include <exception>

#include "Core/Interfaces/detail/AppLocationsLinux.h"
#include "Core/Interfaces/linux/AppFolders.h"

namespace Zelvan {
namespace Core {

AppLocations::AppLocations() = default;
AppLocations::AppLocations(const AppLocations&) = default;
AppLocations& AppLocations::operator=(const AppLocations&) = default;
AppLocations::~AppLocations() = default;

const AppLocations& AppLocations::GetLocations() {
  static const detail::AppLocationsLinux locations{};
  return locations;
}

namespace detail {

ioPath SafeCanonical(const ioPath& path) {
  try {
    return path.canonical_path().make_preferred();
  } catch (const std::exception&) {
    return path;
  }
}

// Paths from the system are built from their bytes: a folder whose name is not UTF-8 must not
// make these answers throw.
ioPath ExecutableDirOf(const std::string& executablePath) {
  return SafeCanonical(ioPath(boost::filesystem::path(executablePath)).parent_path());
}

ioPath AppLocationsLinux::GetExecutableDir() const {
  // Worked out once: later moves of the executable or changes of folder do not change it.
  static const ioPath dir = ExecutableDirOf(platform::ExecutablePath());
  return dir;
}

ioPath AppLocationsLinux::GetFontConfigPath() const {
  static const ioPath fileName("fonts.conf");
  const ioPath shared{boost::filesystem::path(platform::CommonAppDataDir())};
  return SafeCanonical(shared / ioPath("Zelvan") / fileName);
}

ioPath AppLocationsLinux::GetDataDir() const { return GetExecutableDir(); }

ioPath AppLocationsLinux::GetDataPath(const ioPath& relative) const {
  return GetDataDir() / relative;
}

ioPath AppLocationsLinux::GetLibraryPath() const { return ioPath(); }

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
