#pragma once

// Progress reporting: observers, event publishers and the controller that long tasks report to.
// Implemented in Progress.cpp.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/RefCountable.h"

namespace Zelvan {
namespace Core {

/// An observer of a progress controller.
class ZELVAN_API IProgressObserver {
 public:
  virtual ~IProgressObserver();
  /// Hears that `progress` of `total` units of work are done.
  virtual void Notify(long long progress, unsigned long long total) = 0;

  IProgressObserver();
  IProgressObserver(const IProgressObserver&);
  IProgressObserver& operator=(const IProgressObserver&);
};

/// Something that observers of type T can register with.
template <class T>
class ZELVAN_API EventPublisher {
 public:
  /// Adds `handler` (not owned) unless it is null or already registered.
  virtual void RegisterEventHandler(T* handler) = 0;
  /// Removes `handler`; the others keep their order.
  virtual void UnregisterEventHandler(T* handler) = 0;
  virtual ~EventPublisher();

  EventPublisher();
  EventPublisher(const EventPublisher&);
  EventPublisher& operator=(const EventPublisher&);
};

/// Marks an EventHandlerList whose observers would be called on the notifying thread.
struct ZELVAN_API SyncExecutePolicy {};

/// A locked list of registered observers, in registration order. Observers are not owned and
/// never called by the list: unregister one before destroying it if the list may outlive it.
template <class T, class Policy>
class ZELVAN_API EventHandlerList : public virtual EventPublisher<T> {
 public:
  EventHandlerList();
  ~EventHandlerList() override;
  EventHandlerList(const EventHandlerList&) = delete;
  EventHandlerList& operator=(const EventHandlerList&) = delete;

  void RegisterEventHandler(T* handler) override;
  void UnregisterEventHandler(T* handler) override;

 protected:
  std::vector<T*> handlers;
  std::recursive_mutex handlersMutex;
  std::recursive_mutex executeMutex;  // reserved for the policy; taken by no operation
};

/// Work states reported through IProgressController::SetStatus.
struct ProgressStatus {
  enum Value : int { Started = 1, Finished = 2, Cancelled = 3, Failed = 4 };
};

/// A counted sink for the progress of a long operation, which also tells it when to stop.
class ZELVAN_API IProgressController
    : public virtual IRefCountable,
      public EventHandlerList<IProgressObserver, SyncExecutePolicy> {
 protected:
  ~IProgressController() override;

 public:
  /// Reports a ProgressStatus value.
  virtual void SetStatus(int status) = 0;
  /// Reports the total amount of work (bytes, for a file copy).
  virtual void SetTotal(unsigned long long total) = 0;
  /// Reports a text describing the current step.
  virtual void SetStatusText(const std::string& text) = 0;
  /// Reports the work done since the previous report.
  virtual void AddProgress(long long progress) = 0;
  /// True asks the running operation to stop.
  virtual bool IsCancelled() = 0;

  IProgressController();
};

/// A controller that ignores every report and never asks to stop.
class ZELVAN_API ProgressControllerStub : public virtual IProgressController {
 public:
  /// A new stub, held by the returned pointer (count 1).
  static boost::intrusive_ptr<IProgressController> Create();

  unsigned int AddRef() const override;
  unsigned int GetRefCount() const override;
  unsigned int Release() const override;
  void SetStatus(int status) override;
  void SetTotal(unsigned long long total) override;
  void SetStatusText(const std::string& text) override;
  void AddProgress(long long progress) override;
  bool IsCancelled() override;

 private:
  ProgressControllerStub();
  ~ProgressControllerStub() override;

  RefCountImpl refCount;
};

template <class T>
EventPublisher<T>::EventPublisher() = default;
template <class T>
EventPublisher<T>::EventPublisher(const EventPublisher&) = default;
template <class T>
EventPublisher<T>& EventPublisher<T>::operator=(const EventPublisher&) = default;
template <class T>
EventPublisher<T>::~EventPublisher() = default;

template <class T, class Policy>
EventHandlerList<T, Policy>::EventHandlerList() = default;
template <class T, class Policy>
EventHandlerList<T, Policy>::~EventHandlerList() = default;

template <class T, class Policy>
void EventHandlerList<T, Policy>::RegisterEventHandler(T* handler) {
  if (!handler) return;
  std::lock_guard<std::recursive_mutex> lock(handlersMutex);
  if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
    handlers.push_back(handler);
  }
}

template <class T, class Policy>
void EventHandlerList<T, Policy>::UnregisterEventHandler(T* handler) {
  if (!handler) return;
  std::lock_guard<std::recursive_mutex> lock(handlersMutex);
  const auto found = std::find(handlers.begin(), handlers.end(), handler);
  if (found != handlers.end()) handlers.erase(found);
}

// Built once, inside the library.
extern template class EventPublisher<IProgressObserver>;
extern template class EventHandlerList<IProgressObserver, SyncExecutePolicy>;

}  // namespace Core
}  // namespace Zelvan
