#include "Core/Interfaces/linux/ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <memory>
#include <string>

#include "Core/Interfaces/detail/Seam.h"
#include "Core/Interfaces/linux/FileDescriptor.h"
#include "Core/Interfaces/linux/SymbolicLink.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

// "/proc/<id>/<entry>" without allocating.
struct ProcFile {
  char text[64];
  ProcFile(unsigned long id, const char* entry) {
    std::snprintf(text, sizeof(text), "/proc/%lu/%s", id, entry);
  }
};

// A process id from a folder name of /proc; 0 for anything else.
unsigned long IdFromName(const char* name) {
  unsigned long id = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    id = id * 10 + static_cast<unsigned long>(*c - '0');
  }
  return id;
}

// What the kernel adds to the exe link of a process whose executable file was deleted or
// replaced after it started; the process still runs that file.
const char kDeletedMark[] = " (deleted)";

// A file whose name truly ends in the mark is still there under that name: the link's own file.
void RemoveDeletedMark(const char* link, std::string& path) {
  const std::size_t markLength = sizeof(kDeletedMark) - 1;
  if (path.size() <= markLength ||
      path.compare(path.size() - markLength, markLength, kDeletedMark) != 0) {
    return;
  }
  struct stat named {}, running {};
  if (stat(path.c_str(), &named) == 0 && stat(link, &running) == 0 &&
      named.st_dev == running.st_dev && named.st_ino == running.st_ino) {
    return;
  }
  path.resize(path.size() - markLength);
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

class ProcFileSystem final : public ProcessTable {
 public:
  bool ListIds(std::vector<unsigned long>& ids) const override {
    std::unique_ptr<DIR, DirCloser> dir(opendir("/proc"));
    if (!dir) return false;
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
      const unsigned long id = IdFromName(entry->d_name);
      if (id != 0) ids.push_back(id);
    }
    return errno == 0;
  }

  bool ReadImagePath(unsigned long id, std::string& path) const override {
    const ProcFile link(id, "exe");
    if (!ReadSymbolicLink(link.text, path)) return false;
    RemoveDeletedMark(link.text, path);
    return true;
  }

  int ReadCommandLine(unsigned long id, std::string& commandLine,
                      CommandLineStep& failed) const override {
    const FileDescriptor file(open(ProcFile(id, "cmdline").text, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
      failed = CommandLineStep::Open;
      return errno;
    }
    std::string content;
    char chunk[4096];
    for (;;) {
      const ssize_t length = read(file.Get(), chunk, sizeof(chunk));
      if (length == 0) break;
      if (length < 0) {
        if (errno == EINTR) continue;
        failed = CommandLineStep::Read;
        return errno;
      }
      content.append(chunk, static_cast<std::size_t>(length));
    }
    commandLine.swap(content);
    return 0;
  }
};

const ProcessTable& SystemProcessTable() {
  static const ProcFileSystem table;
  return table;
}

detail::SeamSlot<const ProcessTable, SystemProcessTable> s_processTable;

}  // namespace

ProcessTable::~ProcessTable() = default;

const ProcessTable& CurrentProcessTable() {
  return s_processTable.Current();
}

const ProcessTable* ReplaceProcessTable(const ProcessTable* replacement) {
  return s_processTable.Replace(replacement);
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
