#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Core/Interfaces/linux/FrameWalker.h"

namespace Zelvan {
namespace Core {

/// A loaded module's address range [begin, end) and its file name.
struct ModuleRange {
  unsigned long long begin;
  unsigned long long end;
  std::string name;
};

/// Turns each walked frame into one line of text on `stream`.
class StackWalkerToOstream : public platform::FrameWalker {
 public:
  std::ostream* stream = nullptr;
  std::vector<ModuleRange> modules;

  void ReportModule(const char* imagePath, const char* moduleName, unsigned long long baseAddress,
                    unsigned int size) override;
  void ReportFrame(platform::FrameKind kind,
                   const platform::FrameRecord& entry) override;
  void ReportHelperError(const char* function, int error, unsigned long long address) override;
  void WriteText(const char* text) override;
};

}  // namespace Core
}  // namespace Zelvan
