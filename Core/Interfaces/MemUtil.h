#pragma once

// Aligned memory blocks.
// Implemented in MemUtil.cpp over linux/AlignedMemory.cpp (posix_memalign).

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// Aligned memory blocks.
class ZELVAN_API MemUtil {
 public:
  MemUtil();
  MemUtil(const MemUtil&);
  MemUtil& operator=(const MemUtil&);
  MemUtil& operator=(MemUtil&&);
  ~MemUtil();

  /// A block of `size` bytes at a multiple of `alignment`, a power of two; throws
  /// std::bad_alloc when none can be had or the alignment is not a power of two.
  static void* AllocateAligned(unsigned long long size, unsigned long long alignment);
  /// Returns a block of AllocateAligned; null is allowed.
  static void FreeAlighed(void* block);
};

}  // namespace Core
}  // namespace Zelvan
