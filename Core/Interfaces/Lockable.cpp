/*
 * Forwards LockImpl to its std::mutex and ties one Lock to one Unlock through AutoLock.
 */
#include "Core/Interfaces/Lockable.h"

#include "Core/Interfaces/detail/InterfaceMembers.h"

namespace Zelvan {

ZELVAN_INTERFACE_MEMBERS(ILockable);

LockImpl::LockImpl() = default;
LockImpl::~LockImpl() = default;

void LockImpl::Lock_Impl() { mutex.lock(); }

bool LockImpl::TryLock_Impl() { return mutex.try_lock(); }

void LockImpl::Unlock_Impl() { mutex.unlock(); }

AutoLock::AutoLock(ILockable* lockable) : lockable(lockable) {
  if (lockable) lockable->Lock();
}

AutoLock::~AutoLock() {
  // Also runs while an exception unwinds the scope, so the object is released then too.
  if (lockable) lockable->Unlock();
}

}  // namespace Zelvan
