#include "Core/Interfaces/linux/FrameWalker.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <backtrace.h>

#include "Core/Interfaces/linux/AppFolders.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

// Deeper frames than this are not printed; runaway recursion would otherwise cost minutes.
constexpr int kMaxWalkedFrames = 256;
// Resolved frames kept for later walks; the table starts afresh when it grows past this.
constexpr std::size_t kMaxResolvedFrames = 4096;

void IgnoreBacktraceError(void*, const char*, int) {}

backtrace_state* SymbolState() {
  // libbacktrace keeps its tables for the life of the process; a threaded state may be shared.
  static backtrace_state* state = backtrace_create_state(nullptr, 1, IgnoreBacktraceError, nullptr);
  return state;
}

void CopyText(char (&target)[1024], const char* text) {
  if (text == nullptr) return;
  std::strncpy(target, text, sizeof(target) - 1);
  target[sizeof(target) - 1] = '\0';
}

struct Resolution {
  FrameRecord* entry;
  bool haveFunction;
};

// Called innermost inline first; the last call describes the physical frame.
int OnPcInfo(void* data, uintptr_t, const char* file, int line, const char* function) {
  auto* resolution = static_cast<Resolution*>(data);
  FrameRecord& entry = *resolution->entry;
  entry.file[0] = '\0';
  entry.bareName[0] = '\0';
  CopyText(entry.file, file);
  entry.line = line > 0 ? static_cast<unsigned int>(line) : 0;
  CopyText(entry.bareName, function);
  resolution->haveFunction = function != nullptr && *function != '\0';
  return 0;
}

void OnSymInfo(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t) {
  auto* resolution = static_cast<Resolution*>(data);
  if (symbol != nullptr && *symbol != '\0') {
    CopyText(resolution->entry->bareName, symbol);
    resolution->haveFunction = true;
  }
}

void Demangle(FrameRecord& entry) {
  if (entry.bareName[0] == '\0') return;
  int status = 0;
  char* demangled = abi::__cxa_demangle(entry.bareName, nullptr, nullptr, &status);
  if (status == 0 && demangled != nullptr) CopyText(entry.fullName, demangled);
  std::free(demangled);
}

// `lookup` is the address to resolve: a return address points after its call, so callers'
// frames are looked up one byte earlier.
void ResolveUncached(unsigned long long lookup, FrameRecord& entry) {
  std::memset(&entry, 0, sizeof(entry));
  backtrace_state* state = SymbolState();
  if (state == nullptr) return;
  // The symbol table names the physical function in full; debug information gives its source
  // line, and the name where the symbol table has none.
  Resolution symbol{&entry, false};
  backtrace_syminfo(state, static_cast<uintptr_t>(lookup), OnSymInfo, IgnoreBacktraceError,
                    &symbol);
  std::string symbolName = entry.bareName;
  Resolution line{&entry, false};
  backtrace_pcinfo(state, static_cast<uintptr_t>(lookup), OnPcInfo, IgnoreBacktraceError, &line);
  if (symbol.haveFunction) {
    CopyText(entry.bareName, symbolName.c_str());
  } else if (!line.haveFunction) {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(lookup), &info) != 0 && info.dli_sname != nullptr) {
      CopyText(entry.bareName, info.dli_sname);
    }
  }
  Demangle(entry);
}

unsigned long long FaultAddress(const EXCEPTION_POINTERS* fault) {
  if (fault == nullptr || fault->ContextRecord == nullptr) return 0;
  const auto* context = static_cast<const ucontext_t*>(fault->ContextRecord);
#if defined(__x86_64__)
  return static_cast<unsigned long long>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<unsigned long long>(context->uc_mcontext.pc);
#else
  (void)context;
  return 0;
#endif
}

// The number of modules unloaded so far: a resolved address stays valid while it is unchanged.
unsigned long long UnloadCount() {
  unsigned long long unloads = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) -> int {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs)) {
          *static_cast<unsigned long long*>(data) = info->dlpi_subs;
        }
        return 1;
      },
      &unloads);
  return unloads;
}

}  // namespace

// Symbol look-ups dominate a walk, and hosts throw from the same places again and again.
struct FrameWalker::ResolvedFrames {
  std::unordered_map<unsigned long long, FrameRecord> byAddress;
  unsigned long long unloads = 0;
};

FrameWalker::FrameWalker() : resolved(new ResolvedFrames) {}
FrameWalker::~FrameWalker() = default;

const FrameRecord& FrameWalker::Resolve(unsigned long long address, unsigned long long lookup) {
  auto found = resolved->byAddress.find(lookup);
  if (found == resolved->byAddress.end()) {
    if (resolved->byAddress.size() >= kMaxResolvedFrames) resolved->byAddress.clear();
    found = resolved->byAddress.emplace(lookup, FrameRecord()).first;
    ResolveUncached(lookup, found->second);
  }
  found->second.address = address;
  return found->second;
}

void FrameWalker::ReportModule(const char*, const char*, unsigned long long, unsigned int) {}
void FrameWalker::ReportFrame(FrameKind, const FrameRecord&) {}
void FrameWalker::ReportHelperError(const char*, int, unsigned long long) {}
void FrameWalker::WriteText(const char*) {}

void FrameWalker::LoadModules() {
  struct Module {
    std::string path;
    unsigned long long begin;
    unsigned long long end;
  };
  std::vector<Module> found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        unsigned long long low = std::numeric_limits<unsigned long long>::max();
        unsigned long long high = 0;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_LOAD) continue;
          low = std::min<unsigned long long>(low, header.p_vaddr);
          high = std::max<unsigned long long>(high, header.p_vaddr + header.p_memsz);
        }
        if (high == 0) return 0;
        const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        static_cast<std::vector<Module>*>(data)->push_back(
            {name, info->dlpi_addr + low, info->dlpi_addr + high});
        return 0;
      },
      &found);
  for (Module& module : found) {
    // The main program is listed without a name.
    if (module.path.empty()) module.path = ExecutablePath();
    std::string name = module.path.substr(module.path.find_last_of('/') + 1);
    ReportModule(module.path.c_str(), name.c_str(), module.begin,
                 static_cast<unsigned int>(module.end - module.begin));
  }
  modulesLoaded = !found.empty();
}

void FrameWalker::Walk(const EXCEPTION_POINTERS* fault) {
  // A fault record without a context has no faulting frame: walk from here instead.
  if (fault != nullptr && fault->ContextRecord == nullptr) fault = nullptr;
  if (!modulesLoaded) LoadModules();
  const unsigned long long unloads = UnloadCount();
  if (unloads != resolved->unloads) {
    resolved->byAddress.clear();
    resolved->unloads = unloads;
  }

  void* addresses[kMaxWalkedFrames];
  int count = CaptureBackTrace(addresses, kMaxWalkedFrames);
  int first = 0;
  const unsigned long long faultAddress = FaultAddress(fault);
  if (fault != nullptr) {
    // The unwinder passes through the signal frame: the faulting frame is the one whose address
    // is the faulting instruction itself.
    first = count;
    for (int i = 0; i < count; ++i) {
      if (reinterpret_cast<unsigned long long>(addresses[i]) == faultAddress) {
        first = i;
        break;
      }
    }
    if (first == count) {
      // Without unwind tables through the signal frame, report the faulting instruction alone.
      const FrameRecord& entry = Resolve(faultAddress, faultAddress);
      ReportFrame(kFirstFrame, entry);
      ReportFrame(kEndOfWalk, entry);
      return;
    }
  }

  static const FrameRecord kNoFrame{};
  const FrameRecord* entry = &kNoFrame;
  FrameKind kind = kFirstFrame;
  for (int i = first; i < count; ++i) {
    const auto address = reinterpret_cast<unsigned long long>(addresses[i]);
    if (address == 0) break;
    const bool exact = i == first;  // the walk's own frame and a faulting frame are not calls
    entry = &Resolve(address, exact ? address : address - 1);
    ReportFrame(kind, *entry);
    kind = kNextFrame;
  }
  ReportFrame(kEndOfWalk, *entry);
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
