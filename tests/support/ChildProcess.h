#pragma once

#include <functional>
#include <string>

namespace Zelvan {
namespace Testing {

/// Runs `body` in a forked child process and returns the text it returns there, or the text of
/// the exception it throws. Keeps process-wide changes (limits, users) out of the test process.
std::string RunInChildProcess(const std::function<std::string()>& body);

/// Runs `body` as an unprivileged user: in a child process that gives up root when the test
/// runs as root (root reads and writes everything), directly otherwise. The files it works on
/// must be reachable by that user.
std::string RunUnprivileged(const std::function<std::string()>& body);

}  // namespace Testing
}  // namespace Zelvan
