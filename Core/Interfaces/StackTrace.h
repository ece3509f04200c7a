#pragma once

// Call stacks: capturing and printing them, the per-thread stack of named scopes, and faults.
// Implemented in StackTrace.cpp over the frame walker of linux/FrameWalker.cpp.

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// What a fault handler knows of a fault: the `siginfo_t*` and the `ucontext_t*` (as void*) that
/// an SA_SIGINFO signal handler receives. Printing from it walks from the faulting frame; without
/// a context it walks the calling thread from its own frame.
///
/// Printing from a signal handler is best effort: it is not async-signal-safe, since it takes a
/// process-wide lock and allocates. A fault inside the allocator, or while another thread prints,
/// can still hang or crash the process. A print that starts while the same thread is already
/// printing (a fault during a print, or a target stream that prints) returns at once and writes
/// nothing.
struct EXCEPTION_POINTERS {
  void* ExceptionRecord;
  void* ContextRecord;
};

/// Captures the calling thread's return addresses and prints a walk of its stack.
class ZELVAN_API StackTrace {
 public:
  /// Captures up to kMaxTraces return addresses of the calling thread, innermost first.
  StackTrace();
  /// Keeps the fault record for printing; captures nothing.
  explicit StackTrace(EXCEPTION_POINTERS* exceptionPointers);
  StackTrace(const StackTrace&);
  StackTrace& operator=(const StackTrace&);
  virtual ~StackTrace();

  /// The captured addresses (null when none) and their number in *count.
  const void* const* Addresses(unsigned long long* count) const;
  /// Stores a value that printing does not consult.
  void SetOffSetBeginLine(unsigned long long offset);
  /// The frame lines of a walk of the calling thread (or of the fault) as text.
  std::string ToString() const;
  /// Writes the frame lines of a walk of the calling thread (or of the fault) to *os, in the
  /// library's own format whatever the stream's flags; the flags are left as they were. Writes
  /// nothing when the calling thread is already printing.
  void OutputToStream(std::ostream* os) const;
  /// Writes the frame lines to standard error.
  void PrintBacktrace() const;

  static bool IsLogsInitialized();
  static void SetLogsInitialized(bool initialized);

 private:
  static const int kMaxTraces = 62;
  static bool s_logsInitialized;

  void* frames[kMaxTraces];
  unsigned long long frameCount;
  unsigned long long offSetBeginLine;
  EXCEPTION_POINTERS* exceptionPointers;
};

/// The calling thread's stack of debug descriptors (source file, function), newest first.
class ZELVAN_API StackDebugInfo {
 public:
  /// Pushes a descriptor for its own lifetime. Both texts must outlive the thread (literals do).
  class ZELVAN_API Descr {
   public:
    Descr(const char* file, const char* function);
    ~Descr();
    Descr& operator=(const Descr& other);

   private:
    bool pushed;
  };

  StackDebugInfo();
  StackDebugInfo(StackDebugInfo&& other) noexcept;
  StackDebugInfo& operator=(StackDebugInfo&& other) noexcept;
  StackDebugInfo(const StackDebugInfo&) = delete;
  StackDebugInfo& operator=(const StackDebugInfo&) = delete;
  ~StackDebugInfo();

  /// The calling thread's descriptors, one "file: function" line each, newest first.
  static std::string GetStack();

 private:
  bool Push(const std::pair<const char*, const char*>& entry);
  void Pop();
  std::string GetStackPrivate() const;

  std::unique_ptr<std::deque<std::pair<const char*, const char*>>> stack;
};

}  // namespace Core

/// The calling thread's call-stack text: its frame lines, then " StackDebugInfo:" and its
/// descriptors.
ZELVAN_API std::string GetCallStack();

}  // namespace Zelvan
