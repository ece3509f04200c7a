#pragma once

// Reference-counted objects for boost::intrusive_ptr, and their counting implementation.
// Implemented in RefCountable.cpp.

#include <atomic>
#include <cstdint>

#include "Core/Interfaces/Export.h"

namespace Zelvan {

/// Interface of an object that counts its holders and deletes itself when the last one lets go.
class ZELVAN_API IRefCountable {
 protected:
  /// Only the object's own Release destroys it.
  virtual ~IRefCountable();

 public:
  /// Adds a holder; returns the count after the change.
  virtual unsigned int AddRef() const = 0;
  /// The current count.
  virtual unsigned int GetRefCount() const = 0;
  /// Drops a holder, deleting the object at 0; returns the count after the change.
  virtual unsigned int Release() const = 0;

  IRefCountable();
  IRefCountable(const IRefCountable&);
  IRefCountable& operator=(const IRefCountable&);
};

/// The counter that an IRefCountable implementation embeds and forwards to.
class ZELVAN_API RefCountImpl {
 public:
  /// Starts at 0: the first holder raises it to 1.
  RefCountImpl();
  /// A copy is a new object, so it starts at 0 too.
  RefCountImpl(const RefCountImpl&);
  /// Keeps the target's own count.
  RefCountImpl& operator=(const RefCountImpl&);
  ~RefCountImpl();

  /// Atomic increment with full ordering; returns the new value.
  unsigned int AddRefImpl() const;
  /// Atomic decrement with full ordering; returns the new value.
  unsigned int ReleaseImpl() const;
  /// A plain read, possibly out of date by the time it is used.
  unsigned int GetRefCountImpl() const;

 private:
  mutable std::atomic<std::uint32_t> count;
};

/// Lets boost::intrusive_ptr hold any IRefCountable.
ZELVAN_API void intrusive_ptr_add_ref(const IRefCountable* p);
/// Lets boost::intrusive_ptr hold any IRefCountable; the object's Release decides on deletion.
ZELVAN_API void intrusive_ptr_release(const IRefCountable* p);

}  // namespace Zelvan
