/*
 * Checks that aligned allocation yields writable memory at the requested alignment, and that a bad
 * alignment and an unobtainable size both surface as std::bad_alloc, not as a null result.
 */
#include "Core/Interfaces/MemUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

// Let the sanitizer's allocator report a failed allocation as the platform does, by null.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using Zelvan::Core::MemUtil;

TEST(MemUtil, BlocksSitAtAMultipleOfTheAlignment) {
  for (unsigned long long alignment : {1ULL, 2ULL, 4ULL, 8ULL, 16ULL, 64ULL, 4096ULL, 65536ULL}) {
    // Size 0 must also yield a real block that can be freed, not null.
    for (unsigned long long size : {0ULL, 1ULL, 100ULL, 70000ULL}) {
      void* block = MemUtil::AllocateAligned(size, alignment);
      ASSERT_NE(nullptr, block);
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignment)
          << "alignment " << alignment << ", size " << size;
      std::memset(block, 0xAB, size);
      MemUtil::FreeAlighed(block);
    }
  }
  MemUtil::FreeAlighed(nullptr);
}

TEST(MemUtil, AlignmentThatIsNoPowerOfTwoThrowsBadAlloc) {
  // The last value has both its top and its bottom bit set, so it is no power of two despite its
  // size.
  for (unsigned long long alignment : {0ULL, 3ULL, 24ULL, 100ULL, (1ULL << 63) + 1}) {
    EXPECT_THROW(MemUtil::AllocateAligned(16, alignment), std::bad_alloc) << alignment;
  }
}

TEST(MemUtil, BlockThatCannotBeHadThrowsBadAlloc) {
  // This size is 2^64 - 1, so adding any room for alignment would wrap around to a small number.
  EXPECT_THROW(MemUtil::AllocateAligned(~0ULL, 64), std::bad_alloc);
  EXPECT_THROW(MemUtil::AllocateAligned(1ULL << 62, 64), std::bad_alloc);
}

}  // namespace
