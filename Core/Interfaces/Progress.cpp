/*
 * Builds the observer templates that the header declares extern, and supplies a controller stub
 * that manages its own lifetime by reference count: Create hands out the first reference and the
 * Release that reaches zero deletes the object.
 */
#include "Core/Interfaces/Progress.h"

#include "Core/Interfaces/detail/InterfaceMembers.h"

namespace Zelvan {
namespace Core {

template class EventPublisher<IProgressObserver>;
template class EventHandlerList<IProgressObserver, SyncExecutePolicy>;

ZELVAN_INTERFACE_MEMBERS(IProgressObserver);

IProgressController::IProgressController() = default;
IProgressController::~IProgressController() = default;

boost::intrusive_ptr<IProgressController> ProgressControllerStub::Create() {
  return boost::intrusive_ptr<IProgressController>(new ProgressControllerStub());
}

ProgressControllerStub::ProgressControllerStub() = default;
ProgressControllerStub::~ProgressControllerStub() = default;

unsigned int ProgressControllerStub::AddRef() const { return refCount.AddRefImpl(); }
unsigned int ProgressControllerStub::GetRefCount() const { return refCount.GetRefCountImpl(); }
unsigned int ProgressControllerStub::Release() const {
  const unsigned int count = refCount.ReleaseImpl();
  // The count sits in a local because the member is gone after the delete. The destructor is
  // private, so code outside the class ends a stub by releasing it, not by deleting it.
  if (count == 0) delete this;
  return count;
}

void ProgressControllerStub::SetStatus(int) {}
void ProgressControllerStub::SetTotal(unsigned long long) {}
void ProgressControllerStub::SetStatusText(const std::string&) {}
void ProgressControllerStub::AddProgress(long long) {}
bool ProgressControllerStub::IsCancelled() { return false; }

}  // namespace Core
}  // namespace Zelvan
