#pragma once

// The platform half of the application's folders.

#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// The full path of the process's executable file; empty when it cannot be read.
std::string ExecutablePath();

/// The folder of application data shared by all users: the first absolute folder of
/// XDG_DATA_DIRS, or /usr/local/share when it names none.
std::string CommonAppDataDir();

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
