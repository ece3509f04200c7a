#pragma once

// Wrappers for a program's entry point that hand it the command line as UTF-8.
// Implemented in EntryWrapper.cpp over linux/CommandLine.cpp (/proc/self/cmdline).

#include <functional>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// Calls `mainFunction` with this process's command-line arguments as UTF-8 text and returns
/// its result. The arguments live only during the call.
ZELVAN_API int EntryWrapper(std::function<int(int, char**)> mainFunction);

/// Calls `mainFunction` with UTF-8 copies of the `argc` UTF-16 arguments in `argv` (entry
/// `argc` of the array it receives is null) and returns its result. Arguments that are not valid
/// UTF-16 throw before the call; a negative `argc` throws std::bad_alloc.
ZELVAN_API int EntryWrapperWchar(int argc, wchar_t** argv,
                                 std::function<int(int, char**)> mainFunction);

}  // namespace Core
}  // namespace Zelvan
