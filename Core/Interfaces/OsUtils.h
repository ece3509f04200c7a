#pragma once

// The running system and its processes: version, name, uptime and process discovery.
// Implemented in OsUtils.cpp over linux/SystemInfo.cpp (uname, the boot clock), except
// IsProcessRunning, which is in IsProcessRunning.cpp over linux/ProcessTable.cpp (/proc).

#include <string>
#include <vector>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/Version.h"

namespace Zelvan {
namespace Core {

/// The running system's version: the kernel's major, minor and patch level, the build absent;
/// every part absent when it cannot be read.
ZELVAN_API Version GetSystemVersion();

// Whether the system is Windows of at least the named version; false on every other system.
// Each is worked out once per process.
ZELVAN_API bool IsWindowsVistaOrGreater();
ZELVAN_API bool IsWindows7OrGreater();
ZELVAN_API bool IsWindows8OrGreater();
ZELVAN_API bool IsWindows8Point1OrGreater();

/// The name of the system family: "linux".
ZELVAN_API std::string SystemName();

/// The system version's major, minor and patch parts joined by `separator`, an absent patch
/// written as 0.
ZELVAN_API std::string SystemVersion(const std::string& separator);

/// Time since the system started, suspended time included, in microseconds.
ZELVAN_API long long GetUpTime();

/// Whether a process runs whose executable's file name is contained in `name` (ASCII letters in
/// either case) and whose command line contains `commandLinePart` (any, when empty). Only the
/// first such process is tested; its image path and id are added to `paths` and `ids` unless
/// they are there already. Throws Exception when the process list cannot be read.
ZELVAN_API bool IsProcessRunning(const std::string& name, const std::string& commandLinePart,
                                 std::vector<std::string>& paths, std::vector<unsigned long>& ids);

/// IsProcessRunning without the lists.
ZELVAN_API bool IsProcessRunning(const std::string& name, const std::string& commandLinePart);

}  // namespace Core
}  // namespace Zelvan
