// IsProcessRunning for a process that runs (this program, late in the list), against a plain
// scan of /proc that reads the same files, and against pgrep -f as a whole process.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Interfaces/OsUtils.h"

extern char** environ;

namespace {

// Text of the command line searched for: part of the program name in its first argument.
const char kCommandLinePart[] = "ProcessDiscoveryBench";

std::string OwnName() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return "";
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool ContainsIgnoringAsciiCase(const std::string& text, const char* part) {
  std::string lowerText = text;
  std::string lowerPart = part;
  for (char& c : lowerText) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (char& c : lowerPart) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return lowerText.find(lowerPart) != std::string::npos;
}

// The floor: every numeric folder's exe link until the first match, then its cmdline.
bool PlainScan(const std::string& name, const char* commandLinePart) {
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return false;
  bool found = false;
  char file[300];
  char target[4096];
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::snprintf(file, sizeof(file), "/proc/%s/exe", entry->d_name);
    const ssize_t length = readlink(file, target, sizeof(target) - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    if (!ContainsIgnoringAsciiCase(name, slash != nullptr ? slash + 1 : target)) continue;
    std::snprintf(file, sizeof(file), "/proc/%s/cmdline", entry->d_name);
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    std::string commandLine;
    char chunk[4096];
    ssize_t got = 0;
    while (fd >= 0 && (got = read(fd, chunk, sizeof(chunk))) > 0) commandLine.append(chunk, got);
    if (fd >= 0) close(fd);
    for (char& c : commandLine) c = c == '\0' ? ' ' : c;
    found = commandLine.find(commandLinePart) != std::string::npos;
    break;
  }
  closedir(dir);
  return found;
}

void BM_IsProcessRunning(benchmark::State& state) {
  const std::string name = OwnName();
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  for (auto _ : state) {
    if (!Zelvan::Core::IsProcessRunning(name, kCommandLinePart, paths, ids)) {
      state.SkipWithError("own process not found");
    }
  }
}

void BM_PlainProcScan(benchmark::State& state) {
  const std::string name = OwnName();
  for (auto _ : state) {
    if (!PlainScan(name, kCommandLinePart)) state.SkipWithError("own process not found");
  }
}

// pgrep -f matching this program's name, started and waited for.
void BM_PgrepProcess(benchmark::State& state) {
  std::string pattern = OwnName();
  char program[] = "pgrep";
  char flag[] = "-f";
  char* argv[] = {program, flag, &pattern[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "pgrep", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("pgrep failed");
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

BENCHMARK(BM_IsProcessRunning);
BENCHMARK(BM_PlainProcScan);
BENCHMARK(BM_PgrepProcess)->UseRealTime();

BENCHMARK_MAIN();
