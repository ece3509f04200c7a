#include "Core/Interfaces/Lockable.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using namespace Zelvan;

// Records the lock calls it gets as text: "L" for Lock, "U" for Unlock.
class RecordingLockable : public ILockable {
 public:
  void Lock() override { calls += "L"; }
  bool TryLock() override {
    calls += "T";
    return true;
  }
  void Unlock() override { calls += "U"; }
  std::string calls;
};

TEST(LockImpl, TryLockAnswersFalseWhileAnotherThreadHoldsIt) {
  LockImpl lock;
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    lock.Lock_Impl();
    held.set_value();
    release.get_future().wait();
    lock.Unlock_Impl();
  });
  held.get_future().wait();
  EXPECT_FALSE(lock.TryLock_Impl());
  release.set_value();
  holder.join();
  EXPECT_TRUE(lock.TryLock_Impl());
  lock.Unlock_Impl();
}

TEST(AutoLock, LocksForItsLifetime) {
  RecordingLockable lockable;
  {
    AutoLock guard(&lockable);
    EXPECT_EQ("L", lockable.calls);
  }
  EXPECT_EQ("LU", lockable.calls);
}

TEST(AutoLock, NullIsAccepted) {
  AutoLock guard(nullptr);
}

TEST(AutoLock, CannotBeCopiedOrAssigned) {
  // Each lock has exactly one guard responsible for it: no copy or assignment may add another.
  EXPECT_FALSE(std::is_copy_constructible<AutoLock>::value);
  EXPECT_FALSE(std::is_copy_assignable<AutoLock>::value);
  EXPECT_FALSE(std::is_move_assignable<AutoLock>::value);
}

}  // namespace
