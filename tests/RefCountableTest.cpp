/*
 * Exercises an embedded reference count directly, then through host objects that delete themselves
 * on their last release. Counts start at zero, so the first AddRef, made by hand or by
 * boost::intrusive_ptr, takes the first reference. An external atomic counter records destructor
 * runs, which lets the tests observe a deletion without touching the freed object.
 */
#include "Core/Interfaces/RefCountable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "tests/support/HostObject.h"

namespace {

using namespace Zelvan;

// A host object counted the documented way; it reports its deletion.
class Counted : public Testing::Counted<IRefCountable> {
 public:
  explicit Counted(std::atomic<int>& deletions) : deletions_(deletions) {}

 private:
  // Private, so a holder cannot delete the object or place it on the stack and must go through
  // Release. The counter is atomic because the last release may happen on any thread, and it must
  // outlive the object.
  ~Counted() override { ++deletions_; }
  std::atomic<int>& deletions_;
};

TEST(RefCountImpl, CountsUpAndDownFromZero) {
  RefCountImpl count;
  EXPECT_EQ(0u, count.GetRefCountImpl());
  EXPECT_EQ(1u, count.AddRefImpl());
  EXPECT_EQ(2u, count.AddRefImpl());
  EXPECT_EQ(1u, count.ReleaseImpl());
  EXPECT_EQ(0u, count.ReleaseImpl());
}

// References belong to one object's address, not to its value. Nobody holds the new copy yet,
// while the target's one holder remains after the assignment.
TEST(RefCountImpl, CopyStartsAtZeroAndAssignmentKeepsBothCounts) {
  RefCountImpl source;
  source.AddRefImpl();
  source.AddRefImpl();
  const RefCountImpl copy(source);
  EXPECT_EQ(0u, copy.GetRefCountImpl());

  RefCountImpl target;
  target.AddRefImpl();
  target = source;
  EXPECT_EQ(1u, target.GetRefCountImpl());
  EXPECT_EQ(2u, source.GetRefCountImpl());
}

TEST(RefCounted, LastReleaseDeletesAndReturnsZero) {
  std::atomic<int> deletions{0};
  auto* object = new Counted(deletions);
  EXPECT_EQ(1u, object->AddRef());
  EXPECT_EQ(2u, object->AddRef());
  EXPECT_EQ(1u, object->Release());
  EXPECT_EQ(0, deletions);
  EXPECT_EQ(0u, object->Release());
  EXPECT_EQ(1, deletions);
}

TEST(RefCounted, IntrusivePointersShareOneCountAndDeleteOnce) {
  std::atomic<int> deletions{0};
  {
    boost::intrusive_ptr<Counted> first(new Counted(deletions));
    EXPECT_EQ(1u, first->GetRefCount());
    {
      // Converting to the interface pointer adds a reference to the same count inside the object;
      // there is no separate control block.
      boost::intrusive_ptr<IRefCountable> second = first;
      EXPECT_EQ(2u, second->GetRefCount());
    }
    EXPECT_EQ(1u, first->GetRefCount());
    EXPECT_EQ(0, deletions);
  }
  EXPECT_EQ(1, deletions);
}

TEST(RefCounted, ConcurrentHoldersEndInExactlyOneDelete) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::atomic<int> deletions{0};
  for (int repeat = 0; repeat < 20; ++repeat) {
    boost::intrusive_ptr<Counted> shared(new Counted(deletions));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The capture copies the pointer on the spawning thread, so all eight references exist
      // before shared lets go. The lambda is mutable because it resets its own copy.
      threads.emplace_back([held = shared, &go]() mutable {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
          boost::intrusive_ptr<Counted> copy = held;
          copy->AddRef();
          copy->Release();
        }
        held.reset();  // each thread drops its own reference, racing the others
      });
    }
    // Dropped before the start signal, so the last release falls to one of the workers.
    shared.reset();
    go = true;
    // Joining inside the loop body keeps go alive for the threads that refer to it.
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(20, deletions);
}

}  // namespace
