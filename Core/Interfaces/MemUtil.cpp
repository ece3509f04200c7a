#include "Core/Interfaces/MemUtil.h"

#include <cstddef>
#include <limits>
#include <new>

#include "Core/Interfaces/linux/AlignedMemory.h"

namespace Zelvan {
namespace Core {

MemUtil::MemUtil() = default;
MemUtil::MemUtil(const MemUtil&) = default;
MemUtil& MemUtil::operator=(const MemUtil&) = default;
MemUtil& MemUtil::operator=(MemUtil&&) = default;
MemUtil::~MemUtil() = default;

void* MemUtil::AllocateAligned(unsigned long long size, unsigned long long alignment) {
  const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  // A plain bad_alloc, as any allocator throws: no location or call stack.
  if (!powerOfTwo || size > std::numeric_limits<std::size_t>::max() ||
      alignment > std::numeric_limits<std::size_t>::max()) {
    throw std::bad_alloc();
  }
  // The platform wants at least a pointer's alignment; that is a multiple of any smaller one.
  const std::size_t platformAlignment =
      alignment < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(alignment);
  void* block = platform::AllocateAligned(static_cast<std::size_t>(size), platformAlignment);
  if (!block) throw std::bad_alloc();
  return block;
}

void MemUtil::FreeAlighed(void* block) { platform::FreeAligned(block); }

}  // namespace Core
}  // namespace Zelvan
