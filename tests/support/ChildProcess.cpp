/*
 * Runs a test body in a forked child and carries its text back to the parent through a pipe. Both
 * entry points share one fork routine and differ in whether the child gives up root first. A child
 * that does not exit with status 0 is marked in the returned text.
 */
#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <stdexcept>

namespace Zelvan {
namespace Testing {

namespace {

const uid_t kNobody = 65534;

std::string RunAndReport(const std::function<std::string()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

std::string Fork(const std::function<std::string()>& body, bool dropRoot) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    std::string report = "cannot give up root";
    // The group changes first, because after setuid the process no longer has the right to change
    // it.
    if (!dropRoot || (setgid(kNobody) == 0 && setuid(kNobody) == 0)) report = RunAndReport(body);
    for (size_t sent = 0; sent < report.size();) {
      const ssize_t n = write(fds[1], report.data() + sent, report.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    _exit(0);
  }
  // While the parent holds a write end, its read loop would never see end of file.
  close(fds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) report.append(buffer, n);
  close(fds[0]);
  int status = 0;
  // Waiting before draining the pipe could deadlock on a report larger than the pipe holds.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child process failed)";
  return report;
}

}  // namespace

std::string RunInChildProcess(const std::function<std::string()>& body) {
  return Fork(body, false);
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
  return geteuid() == 0 ? Fork(body, true) : RunAndReport(body);
}

}  // namespace Testing
}  // namespace Zelvan
