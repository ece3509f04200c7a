#pragma once

#include "Core/Interfaces/Lockable.h"
#include "Core/Interfaces/RefCountable.h"

namespace Zelvan {
namespace Testing {

/// Implements counting for a host object of the given interfaces, the documented way: the
/// Release that brings the count to 0 deletes the object.
template <class... Interfaces>
class Counted : public Interfaces... {
 public:
  unsigned int AddRef() const override { return count_.AddRefImpl(); }
  unsigned int GetRefCount() const override { return count_.GetRefCountImpl(); }
  unsigned int Release() const override {
    const unsigned int n = count_.ReleaseImpl();
    if (n == 0) delete this;
    return n;
  }

 protected:
  ~Counted() override = default;

 private:
  RefCountImpl count_;
};

/// Counting and a plain lock, for host objects of lockable interfaces such as the streams.
template <class... Interfaces>
class CountedLockable : public Counted<Interfaces...> {
 public:
  void Lock() override { lock_.Lock_Impl(); }
  bool TryLock() override { return lock_.TryLock_Impl(); }
  void Unlock() override { lock_.Unlock_Impl(); }

 protected:
  ~CountedLockable() override = default;

 private:
  LockImpl lock_;
};

}  // namespace Testing
}  // namespace Zelvan
