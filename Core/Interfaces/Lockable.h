#pragma once

// Objects that can be locked, the mutex-backed implementation and a scoped lock.
// Implemented in Lockable.cpp.

#include <mutex>

#include "Core/Interfaces/Export.h"

namespace Zelvan {

/// Interface of an object that callers lock around their use of it.
class ZELVAN_API ILockable {
 public:
  virtual ~ILockable();
  /// Blocks until the caller holds the object.
  virtual void Lock() = 0;
  /// Takes the object and answers true when it is free; answers false at once when it is held.
  virtual bool TryLock() = 0;
  /// Releases the object.
  virtual void Unlock() = 0;

  ILockable();
  ILockable(const ILockable&);
  ILockable& operator=(const ILockable&);
};

/// The plain (non-recursive) mutex that an ILockable implementation embeds and forwards to.
class ZELVAN_API LockImpl {
 public:
  LockImpl();
  ~LockImpl();
  LockImpl(const LockImpl&) = delete;
  LockImpl& operator=(const LockImpl&) = delete;

  /// Locks, blocking; a failure of the mutex throws std::system_error.
  void Lock_Impl();
  /// One try without blocking: true when now held, false when busy.
  bool TryLock_Impl();
  /// Unlocks; a failure of the mutex throws std::system_error.
  void Unlock_Impl();

 private:
  std::mutex mutex;
};

/// Holds an ILockable (when not null) locked for its own lifetime.
class ZELVAN_API AutoLock {
 public:
  explicit AutoLock(ILockable* lockable);
  ~AutoLock();
  // Neither copied nor assigned: taking over another guard's pointer would leave one object
  // locked for good and unlock the other twice.
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  ILockable* lockable;
};

}  // namespace Zelvan
