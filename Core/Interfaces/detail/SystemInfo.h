#pragma once

// The system information beneath its process-wide caches, over the version source in use and a
// given counter, so that tests can show states this machine cannot take.

#include <map>
#include <string>

#include "Core/Interfaces/Version.h"
#include "Core/Interfaces/linux/SystemInfo.h"

namespace Zelvan {
namespace Core {
namespace detail {

// The Windows tests over platform::CurrentSystemVersionSource(), beneath their caches.
bool IsWindowsVistaOrGreater();
bool IsWindows7OrGreater();
bool IsWindows8OrGreater();
bool IsWindows8Point1OrGreater();

/// Microseconds of `counter` ticks at `frequency` ticks per second, truncated toward zero,
/// without overflow; 0 when the frequency is not positive.
long long UpTimeFrom(long long counter, long long frequency);

/// Language codes and their names, built when the library is loaded.
extern const std::map<std::string, std::string> s_languageNames;

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
