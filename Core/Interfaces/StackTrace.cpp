#include "Core/Interfaces/StackTrace.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>

#include "Core/Interfaces/detail/StackWalkerToOstream.h"

namespace Zelvan {
namespace Core {
namespace {

// Serialises every walk: the walker and the symbol tables are shared by all threads.
std::mutex s_stackOutputMutex;
thread_local StackDebugInfo s_threadStackDebugInfo;
// Set while the thread prints; a plain flag, so a signal handler reads it without setup.
thread_local bool s_printingThread = false;

constexpr std::size_t kMaxDescriptors = 100;

}  // namespace

// ---- StackWalkerToOstream ----

void StackWalkerToOstream::ReportModule(const char*, const char* moduleName,
                                        unsigned long long baseAddress, unsigned int size) {
  modules.push_back({baseAddress, baseAddress + size, moduleName});
  std::sort(modules.begin(), modules.end(),
            [](const ModuleRange& a, const ModuleRange& b) { return a.begin < b.begin; });
}

namespace {

// Lower-case hexadecimal without leading zeros, whatever the target stream's flags say.
void AppendHex(std::string& text, unsigned long long value) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  while (count > 0) text += digits[--count];
}

// Writes `text` as it stands: unformatted output ignores the host's width, fill and flags.
void WriteRaw(std::ostream& os, const std::string& text) {
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

void StackWalkerToOstream::ReportFrame(platform::FrameKind kind,
                                       const platform::FrameRecord& entry) {
  if (kind == platform::kEndOfWalk || entry.address == 0) return;
  const char* function = entry.fullName[0] != '\0' ? entry.fullName
                         : entry.bareName[0] != '\0'      ? entry.bareName
                                                      : "(unknown_function)";
  const char* location = entry.file[0] != '\0' ? entry.file : "(unknown location)";

  std::string module;
  auto found = std::find_if(modules.begin(), modules.end(), [&](const ModuleRange& range) {
    return range.begin <= entry.address && entry.address < range.end;
  });
  if (found != modules.end()) {
    module = found->name;
    if (entry.line == 0) {
      module += "[+0x";
      AppendHex(module, entry.address - found->begin);
      module += ']';
    }
  }

  // The line is the library's own format, built apart from the host's stream and its state.
  std::string line;
  if (entry.line == 0) {
    line = "0x";
    AppendHex(line, entry.address);
    line += ' ' + module + ' ' + location + ' ' + function;
  } else {
    line = module + ' ' + location + ':' + std::to_string(entry.line) + ' ' + function;
  }
  WriteRaw(*stream, line);
  *stream << std::endl;
}

// Never called on Linux: no helper library reports errors.
void StackWalkerToOstream::ReportHelperError(const char*, int, unsigned long long) {}

// Never called on Linux: the walker writes no header lines.
void StackWalkerToOstream::WriteText(const char* text) { WriteRaw(*stream, text); }

// ---- StackTrace ----

const int StackTrace::kMaxTraces;
bool StackTrace::s_logsInitialized = false;

StackTrace::StackTrace() : frames{}, frameCount(0), offSetBeginLine(0), exceptionPointers(nullptr) {
  int captured = platform::CaptureBackTrace(frames, kMaxTraces);
  frameCount = static_cast<unsigned long long>(captured > 0 ? captured : 0) & 0xFFFFu;
}

StackTrace::StackTrace(EXCEPTION_POINTERS* pointers)
    : frames{}, frameCount(0), offSetBeginLine(0), exceptionPointers(pointers) {}

StackTrace::StackTrace(const StackTrace&) = default;
StackTrace& StackTrace::operator=(const StackTrace&) = default;
StackTrace::~StackTrace() = default;

const void* const* StackTrace::Addresses(unsigned long long* count) const {
  *count = frameCount;
  return frameCount == 0 ? nullptr : frames;
}

void StackTrace::SetOffSetBeginLine(unsigned long long offset) { offSetBeginLine = offset; }

std::string StackTrace::ToString() const {
  std::ostringstream text;
  OutputToStream(&text);
  return text.str();
}

void StackTrace::OutputToStream(std::ostream* os) const {
  // A print that starts again on a thread that is printing (a fault handler interrupting it, or
  // a target stream asking for a call stack) would wait for the lock it holds itself.
  if (s_printingThread) return;
  s_printingThread = true;
  struct EndOfPrint {
    ~EndOfPrint() { s_printingThread = false; }
  } endOfPrint;
  std::lock_guard<std::mutex> lock(s_stackOutputMutex);
  static StackWalkerToOstream walker;
  walker.stream = os;
  walker.Walk(exceptionPointers);
}

void StackTrace::PrintBacktrace() const { OutputToStream(&std::cerr); }

bool StackTrace::IsLogsInitialized() { return s_logsInitialized; }
void StackTrace::SetLogsInitialized(bool initialized) { s_logsInitialized = initialized; }

// ---- StackDebugInfo ----

StackDebugInfo::StackDebugInfo() = default;
StackDebugInfo::StackDebugInfo(StackDebugInfo&& other) noexcept = default;
StackDebugInfo& StackDebugInfo::operator=(StackDebugInfo&& other) noexcept {
  if (this != &other) {
    stack.reset();
    stack = std::move(other.stack);
  }
  return *this;
}
StackDebugInfo::~StackDebugInfo() = default;

std::string StackDebugInfo::GetStack() { return s_threadStackDebugInfo.GetStackPrivate(); }

bool StackDebugInfo::Push(const std::pair<const char*, const char*>& entry) {
  if (!stack) stack.reset(new std::deque<std::pair<const char*, const char*>>());
  bool counted = false;
  if (stack->size() < kMaxDescriptors) {
    stack->push_front(entry);
    counted = true;
  }
  // The first descriptor of a thread is never popped: it stays at the bottom for good.
  if (stack->size() == 1) counted = false;
  return counted;
}

void StackDebugInfo::Pop() {
  if (!stack) stack.reset(new std::deque<std::pair<const char*, const char*>>());
  if (!stack->empty()) stack->pop_front();
}

std::string StackDebugInfo::GetStackPrivate() const {
  if (!stack) return std::string();
  std::ostringstream text;
  for (auto it = stack->begin(); it != stack->end(); ++it) {
    if (it != stack->begin()) text << std::endl;
    text << it->first << ": " << it->second;
  }
  return text.str();
}

StackDebugInfo::Descr::Descr(const char* file, const char* function) : pushed(false) {
  const char* base = file;
  for (const char* p = file; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  pushed = s_threadStackDebugInfo.Push({base, function});
}

StackDebugInfo::Descr::~Descr() {
  if (pushed) s_threadStackDebugInfo.Pop();
}

StackDebugInfo::Descr& StackDebugInfo::Descr::operator=(const Descr& other) {
  pushed = other.pushed;
  return *this;
}

}  // namespace Core

std::string GetCallStack() {
  Core::StackTrace trace;
  trace.SetOffSetBeginLine(3);
  std::string descriptors = Core::StackDebugInfo::GetStack();
  std::string frames = trace.ToString();
  return frames + " StackDebugInfo:\n" + descriptors;
}

}  // namespace Zelvan
