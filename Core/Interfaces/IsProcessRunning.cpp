#include <algorithm>
#include <string>
#include <vector>

#include <boost/exception/info.hpp>
#include <glog/logging.h>

#include "Core/Interfaces/OsUtils.h"
#include "Core/Interfaces/linux/ProcessTable.h"
#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {
namespace Core {
namespace {

using platform::CommandLineStep;
using platform::ProcessTable;

struct ProcInfo {
  std::vector<unsigned long> processIds;  ///< the ids of the walk, in the system's order
  std::size_t index = 0;                  ///< position of the match in processIds
  std::string path;                       ///< image path of the match
  bool found = false;
};

// Only A to Z change: bytes of multi-byte UTF-8 sequences must stay as they are.
std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first process whose executable's name is contained in `name`, in any ASCII letter case.
ProcInfo GetProcInfo(const ProcessTable& table, const std::string& name) {
  std::vector<unsigned long> ids;
  if (!table.ListIds(ids)) {
    ZELVAN_THROW_EXCEPTION(AttachCallStack(
        Exception() << boost::error_info<TagDescription, std::string>(
            "Error execute EnumProcesses.")));
  }
  const std::string lowerName = AsciiLower(name);
  std::string path;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A process that has ended, or that has no executable, is passed over.
    if (ids[i] == 0 || !table.ReadImagePath(ids[i], path)) continue;
    if (lowerName.find(AsciiLower(BaseName(path))) == std::string::npos) continue;
    ProcInfo info;
    info.processIds.swap(ids);
    info.index = i;
    info.path.swap(path);
    info.found = true;
    return info;
  }
  return ProcInfo();
}

// The arguments of a raw command line, each ended by a NUL, joined by blanks.
std::string JoinArguments(std::string raw) {
  if (!raw.empty() && raw.back() == '\0') raw.pop_back();
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  return raw;
}

// Reads the command line of process `id` into `commandLine`; 0, or the failing step's code.
int getCmdLinePrm(const ProcessTable& table, unsigned long id, std::string& commandLine) {
  std::string raw;
  CommandLineStep failed = CommandLineStep::Open;
  const int code = table.ReadCommandLine(id, raw, failed);
  if (code != 0) {
    LOG(ERROR) << (failed == CommandLineStep::Open
                       ? "NtQueryInformationProcess failed. Error code: "
                       : "ReadProcessMemory Parameters failed. Error code: ")
               << code;
    return code;
  }
  commandLine = JoinArguments(std::move(raw));
  return 0;
}

template <class T>
void AppendIfMissing(std::vector<T>& list, const T& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

bool IsProcessRunning(const std::string& name, const std::string& commandLinePart,
                      std::vector<std::string>& paths, std::vector<unsigned long>& ids) {
  const ProcessTable& table = platform::CurrentProcessTable();
  const ProcInfo info = GetProcInfo(table, name);
  if (!info.found) return false;
  const unsigned long id = info.processIds[info.index];
  // The command line of the process just found: a second walk could find another one.
  std::string commandLine;
  getCmdLinePrm(table, id, commandLine);
  if (!commandLinePart.empty() && commandLine.find(commandLinePart) == std::string::npos) {
    return false;
  }
  AppendIfMissing(paths, info.path);
  AppendIfMissing(ids, id);
  return true;
}

bool IsProcessRunning(const std::string& name, const std::string& commandLinePart) {
  std::vector<std::string> paths;
  std::vector<unsigned long> ids;
  return IsProcessRunning(name, commandLinePart, paths, ids);
}

}  // namespace Core
}  // namespace Zelvan
