#pragma once

// The platform half of call stacks: capture of return addresses, the walk of the calling
// thread's stack, and the resolution of each frame to function, source file, line and module.

#include <unwind.h>

#include <cstdint>
#include <memory>

#include "Core/Interfaces/StackTrace.h"

namespace Zelvan {
namespace Core {
namespace platform {

struct CaptureState {
  void** frames;
  int capacity;
  int count;
};

inline _Unwind_Reason_Code CaptureFrame(_Unwind_Context* context, void* data) {
  auto* state = static_cast<CaptureState*>(data);
  if (state->count >= state->capacity) return _URC_END_OF_STACK;
  const std::uintptr_t address = _Unwind_GetIP(context);
  if (address == 0) return _URC_END_OF_STACK;
  state->frames[state->count++] = reinterpret_cast<void*>(address);
  return _URC_NO_REASON;
}

/// Captures up to `capacity` return addresses of the calling thread, innermost first. Inlined so
/// that the first address lies in the caller itself. The unwinder is called directly: sanitizers
/// wrap the C library's backtrace() and would add frames of their own.
__attribute__((always_inline)) inline int CaptureBackTrace(void** frames, int capacity) {
  CaptureState state{frames, capacity, 0};
  _Unwind_Backtrace(CaptureFrame, &state);
  return state.count;
}

/// One walked frame, cleared before each frame; texts are empty and the line 0 when unresolved.
struct FrameRecord {
  unsigned long long address;  ///< frame address; 0 for an invalid frame
  char bareName[1024];         ///< bare symbol name
  char fullName[1024];         ///< full declaration
  char file[1024];             ///< source file
  unsigned int line;
};

enum FrameKind { kFirstFrame = 0, kNextFrame = 1, kEndOfWalk = 2 };

/// Walks the calling thread's stack and reports modules and frames through its callbacks.
class FrameWalker {
 public:
  FrameWalker();
  virtual ~FrameWalker();
  FrameWalker(const FrameWalker&) = delete;
  FrameWalker& operator=(const FrameWalker&) = delete;

  /// Walks the calling thread from here, or from the faulting frame when `fault` carries a
  /// context.
  /// Reports every loaded module first, on the first walk only.
  void Walk(const EXCEPTION_POINTERS* fault);

 protected:
  virtual void ReportModule(const char* imagePath, const char* moduleName,
                            unsigned long long baseAddress, unsigned int size);
  virtual void ReportFrame(FrameKind kind, const FrameRecord& entry);
  /// Never called on Linux: no helper library reports errors; kept as the walk's interface.
  virtual void ReportHelperError(const char* function, int error, unsigned long long address);
  /// Never called on Linux: the walker writes no header lines of its own.
  virtual void WriteText(const char* text);

 private:
  struct ResolvedFrames;

  void LoadModules();
  const FrameRecord& Resolve(unsigned long long address, unsigned long long lookup);

  bool modulesLoaded = false;
  std::unique_ptr<ResolvedFrames> resolved;
};

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
