#pragma once

// The system information beneath its process-wide caches, over a given version source and
// counter, so that tests can show states this machine cannot take.

#include <map>
#include <string>

#include "Core/Interfaces/Version.h"
#include "Core/Interfaces/linux/SystemInfo.h"

namespace Zelvan {
namespace Core {
namespace detail {

/// GetSystemVersion over `source`.
Version SystemVersionFrom(const platform::SystemVersionSource& source);
// The Windows tests over `source`, beneath their caches.
bool IsWindowsVistaOrGreater(const platform::SystemVersionSource& source);
bool IsWindows7OrGreater(const platform::SystemVersionSource& source);
bool IsWindows8OrGreater(const platform::SystemVersionSource& source);
bool IsWindows8Point1OrGreater(const platform::SystemVersionSource& source);
/// SystemVersion over `source`.
std::string SystemVersionText(const platform::SystemVersionSource& source,
                              const std::string& separator);

/// Microseconds of `counter` ticks at `frequency` ticks per second, truncated toward zero,
/// without overflow; 0 when the frequency is not positive.
long long UpTimeFrom(long long counter, long long frequency);

/// Language codes and their names, built when the library is loaded.
extern const std::map<std::string, std::string> s_languageNames;

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
