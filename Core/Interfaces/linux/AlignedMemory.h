#pragma once

// The platform's aligned allocator.

#include <cstddef>

namespace Zelvan {
namespace Core {
namespace platform {

/// A block of `size` bytes at a multiple of `alignment`, a power of two no smaller than a
/// pointer; null when none can be had.
void* AllocateAligned(std::size_t size, std::size_t alignment);
/// Returns a block of AllocateAligned; null is allowed.
void FreeAligned(void* block);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
