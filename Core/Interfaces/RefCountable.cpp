/*
 * Connects boost::intrusive_ptr, which finds the two free functions by argument-dependent lookup,
 * to the virtual AddRef and Release, and implements the atomic counter.
 */
#include "Core/Interfaces/RefCountable.h"

#include "Core/Interfaces/detail/InterfaceMembers.h"

namespace Zelvan {

ZELVAN_INTERFACE_MEMBERS(IRefCountable);

RefCountImpl::RefCountImpl() : count(0) {}
RefCountImpl::RefCountImpl(const RefCountImpl&) : count(0) {}
RefCountImpl& RefCountImpl::operator=(const RefCountImpl&) { return *this; }
RefCountImpl::~RefCountImpl() = default;

unsigned int RefCountImpl::AddRefImpl() const {
  return count.fetch_add(1, std::memory_order_seq_cst) + 1;
}

unsigned int RefCountImpl::ReleaseImpl() const {
  // fetch_sub returns the value before the change, hence the second subtraction: 1 gives 0, seen
  // by just one releasing thread.
  return count.fetch_sub(1, std::memory_order_seq_cst) - 1;
}

unsigned int RefCountImpl::GetRefCountImpl() const {
  return count.load(std::memory_order_relaxed);
}

void intrusive_ptr_add_ref(const IRefCountable* p) { p->AddRef(); }

void intrusive_ptr_release(const IRefCountable* p) { p->Release(); }

}  // namespace Zelvan
