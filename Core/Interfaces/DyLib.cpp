/*
 * Keeps one loaded module behind a handle and turns loader failures into stored text. The public
 * methods reach the current module loader through the Inner functions and add the module's path or
 * the entry point's name to its error text. A null handle means that nothing is held, and handle
 * and path are set and cleared together.
 */
#include "Core/Interfaces/DyLib.h"

#include <cctype>
#include <string>

#include <boost/format.hpp>

#include "Core/Interfaces/AppLocations.h"
#include "Core/Interfaces/linux/ModuleLoader.h"

namespace Zelvan {
namespace Core {

DyLib::DyLib() : handle(nullptr) {}

// After the delegated constructor the object counts as built, so its destructor runs even if Open
// throws.
DyLib::DyLib(const ioPath& modulePath) : DyLib() { Open(modulePath); }

DyLib::~DyLib() {
  if (handle != nullptr) Close();
}

bool DyLib::Open(const ioPath& modulePath) {
  // The old module goes before the new one is tried, so a failed Open leaves nothing held.
  if (handle != nullptr) Close();
  void* opened = InnerOpen(modulePath);
  if (opened == nullptr) {
    // Read right after the failed call, before another loader call can replace it.
    const std::string description = InnerGetErrorDescription();
    errorDescription =
        "Cannot load module '" + modulePath.utf8string() + "', additional info: " + description;
    return false;
  }
  errorDescription.clear();
  path = modulePath;
  handle = opened;
  return true;
}

void DyLib::Close() {
  // A null handle goes to the platform too, and counts as a failed unload.
  std::string failure;
  if (!InnerClose(handle)) {
    const std::string description = InnerGetErrorDescription();
    failure = "Cannot unload module '" + path.utf8string() + "', additional info: " + description;
  }
  handle = nullptr;
  path.clear();
  // After a clean unload the swapped-in text is empty, which also drops any older error.
  errorDescription.swap(failure);
}

void DyLib::Detach() {
  handle = nullptr;
  path.clear();
  errorDescription.clear();
}

void* DyLib::GetProc(const std::string& name) {
  if (handle == nullptr) {
    errorDescription = "Cannot find entry point in empty module";
    return nullptr;
  }
  void* address = InnerGetProc(handle, name);
  // An entry point whose address is null counts as not found.
  if (address != nullptr) {
    errorDescription.clear();
    return address;
  }
  const std::string description = InnerGetErrorDescription();
  errorDescription = "Cannot find entry point '" + name + "' in '" + path.utf8string() +
                     "', additional info: " + description;
  return nullptr;
}

bool DyLib::IsOpen() const { return handle != nullptr; }

std::string DyLib::GetErrorDescription() { return errorDescription; }

void* DyLib::InnerOpen(const ioPath& modulePath) {
  return platform::CurrentModuleLoader().Open(modulePath.utf8string());
}

bool DyLib::InnerClose(void* moduleHandle) {
  return platform::CurrentModuleLoader().Close(moduleHandle);
}

void* DyLib::InnerGetProc(void* moduleHandle, const std::string& name) {
  return platform::CurrentModuleLoader().GetProc(moduleHandle, name);
}

std::string DyLib::InnerGetErrorDescription() {
  std::string text = platform::CurrentModuleLoader().LastError();
  if (text.empty()) return "Undefined";
  // Trailing white space goes, but never the first character.
  std::size_t length = text.size();
  while (length > 1 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  // For "bad file\n" the length drops from 9 to 8; for "\n\n" it stops at 1.
  text.resize(length);
  return text;
}

// Holds a reference, so the DyLib must outlive the guard.
AutoDetach::AutoDetach(DyLib& lib, bool detach) : detach(detach), lib(lib) {}

// A copy guards the same DyLib with its own flag; detaching twice does no harm.
AutoDetach::AutoDetach(const AutoDetach&) = default;

AutoDetach::~AutoDetach() {
  if (detach) lib.Detach();
}

void AutoDetach::SetDetach(bool detach) { this->detach = detach; }

ioPath GetPlatformModuleName(const ioPath& name) {
  // "core" gives "core.so", and "core.so" gives "core.so.so".
  return ioPath((boost::format("%1%.so") % name.utf8string()).str());
}

ioPath GetLibraryPath(SysPaths) { return AppLocations::GetLocations().GetLibraryPath(); }

}  // namespace Core
}  // namespace Zelvan
