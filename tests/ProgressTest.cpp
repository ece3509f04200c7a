/*
 * Checks the rules for registering progress observers and the stub controller that takes status,
 * totals and progress without ever reporting cancellation. A small subclass exposes the protected
 * handler list so that its content and order can be compared directly.
 */
#include "Core/Interfaces/Progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zelvan::Core;

class Observer : public IProgressObserver {
 public:
  void Notify(long long, unsigned long long) override {}
};

// Shows the registered list.
class ObserverList : public EventHandlerList<IProgressObserver, SyncExecutePolicy> {
 public:
  // Returns a copy, so the result is a snapshot that later registrations do not alter.
  std::vector<IProgressObserver*> Handlers() const { return handlers; }
};

TEST(EventHandlerList, RegistersEachObserverOnceInOrder) {
  Observer x, y, z;
  ObserverList list;
  list.RegisterEventHandler(&x);
  list.RegisterEventHandler(&y);
  // The repeated observer keeps its first place and the null one is ignored, so five calls leave
  // three entries.
  list.RegisterEventHandler(&x);
  list.RegisterEventHandler(nullptr);
  list.RegisterEventHandler(&z);
  EXPECT_EQ((std::vector<IProgressObserver*>{&x, &y, &z}), list.Handlers());
}

TEST(EventHandlerList, UnregisterRemovesOneAndKeepsTheOrderOfTheRest) {
  Observer x, y, z, stranger;
  ObserverList list;
  for (Observer* o : {&x, &y, &z}) list.RegisterEventHandler(o);
  list.UnregisterEventHandler(&stranger);
  list.UnregisterEventHandler(nullptr);
  EXPECT_EQ((std::vector<IProgressObserver*>{&x, &y, &z}), list.Handlers());
  list.UnregisterEventHandler(&y);
  EXPECT_EQ((std::vector<IProgressObserver*>{&x, &z}), list.Handlers());
  // Removing an observer that is already gone has no effect, so callers may unregister twice.
  list.UnregisterEventHandler(&y);
  EXPECT_EQ((std::vector<IProgressObserver*>{&x, &z}), list.Handlers());
}

TEST(ProgressControllerStub, IsHeldOnceAndNeverCancels) {
  boost::intrusive_ptr<IProgressController> stub = ProgressControllerStub::Create();
  // A count of 1 shows that the smart pointer holds the only reference; an extra one from Create
  // would keep the stub alive for good.
  EXPECT_EQ(1u, stub->GetRefCount());
  EXPECT_FALSE(stub->IsCancelled());
  stub->SetStatus(ProgressStatus::Started);
  stub->SetTotal(100);
  stub->SetStatusText("copying");
  stub->AddProgress(60);
  EXPECT_FALSE(stub->IsCancelled());
  stub->SetStatus(ProgressStatus::Finished);
  {
    boost::intrusive_ptr<IProgressController> copy = stub;
    EXPECT_EQ(2u, stub->GetRefCount());
  }
  EXPECT_EQ(1u, stub->GetRefCount());
  Observer observer;
  stub->RegisterEventHandler(&observer);
  stub->UnregisterEventHandler(&observer);
}

TEST(ProgressStatus, HasTheReportedValues) {
  // The numbers are pinned, so reordering the enumerators fails here.
  EXPECT_EQ(1, ProgressStatus::Started);
  EXPECT_EQ(2, ProgressStatus::Finished);
  EXPECT_EQ(3, ProgressStatus::Cancelled);
  EXPECT_EQ(4, ProgressStatus::Failed);
}

}  // namespace
