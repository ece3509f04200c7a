/*
 * Allocates aligned blocks with posix_memalign and releases them with free.
 */
#include "Core/Interfaces/linux/AlignedMemory.h"

#include <stdlib.h>

namespace Zelvan {
namespace Core {
namespace platform {

void* AllocateAligned(std::size_t size, std::size_t alignment) {
  void* block = nullptr;
  // An invalid alignment, such as 3, also ends here.
  if (posix_memalign(&block, alignment, size) != 0) return nullptr;
  return block;
}

void FreeAligned(void* block) { free(block); }

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
