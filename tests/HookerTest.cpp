/*
 * Tests the Print Screen hook without a real keyboard: a fake platform counts installs and
 * removals and passes events straight to the installed procedure. Tests create HookerPrintScreen
 * objects whose handlers append to a shared list, send key messages, then compare the list, the
 * results and the log. All live objects share one installed hook, which the first brings in and
 * the last takes away. A result of 1 means that the event was taken, kNextHookResult that it was
 * passed on.
 */
#include "Core/Interfaces/Hooker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Interfaces/linux/KeyboardHookPlatform.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedSeam.h"

namespace {

using namespace Zelvan::Core;
using namespace Zelvan::Core::platform;
using Zelvan::Testing::LogCapture;
using Strings = std::vector<std::string>;

// Differs from 1 and from kNoHook, so a test can tell passed on, taken and not hooked apart.
constexpr long kNextHookResult = 42;
constexpr long kNoHook = -1;

// Stands in for the system's hook: records installs and removals and delivers events to the
// procedure the way the system would.
class FakeKeyboardHook : public KeyboardHookPlatform {
 public:
  HookHandle Install(KeyboardProcedure procedure) override {
    // Counted before the refusal, so the counter shows attempts and not successes. Handle 0 stands
    // for a failed installation.
    ++installs;
    if (refuseInstall) return 0;
    procedure_ = procedure;
    // Handles start at 1, so a successful one is never mistaken for the failure value 0.
    return ++lastHandle_;
  }
  bool Uninstall(HookHandle hook) override {
    ++uninstalls;
    // A failed installation has nothing to remove, and false reports that. On success the
    // procedure is forgotten, after which Send answers kNoHook.
    if (hook == 0) return false;
    procedure_ = nullptr;
    return true;
  }
  long CallNextHook(int, unsigned, const KeyboardEvent*) override { return kNextHookResult; }

  /// The procedure's result, or kNoHook while no hook is installed.
  long Send(unsigned message, unsigned key = kPrintScreenKey, int code = kHookAction) {
    if (!procedure_) return kNoHook;
    const KeyboardEvent event{key};
    return procedure_(code, message, &event);
  }

  bool refuseInstall = false;
  int installs = 0;
  int uninstalls = 0;

 private:
  // Makes this object the platform that the hook code calls; otherwise its counters would stay at
  // zero.
  Zelvan::Testing::ScopedSeam<ReplaceKeyboardHookPlatform> seam{*this};
  KeyboardProcedure procedure_ = nullptr;
  HookHandle lastHandle_ = 0;
};

class PrintScreenHook : public ::testing::Test {
 protected:
  // Handlers that record their calls as "<name> press" and "<name> release".
  HookerPrintScreen Recording(const std::string& name) {
    // The handlers keep the fixture's address but their own copy of the name. Hooks therefore have
    // to be gone before the fixture, as objects local to a test are.
    return HookerPrintScreen([this, name] { calls.push_back(name + " press"); },
                             [this, name] { calls.push_back(name + " release"); });
  }

  FakeKeyboardHook system;
  Strings calls;
};

TEST(HookerBase, LogsWhetherHookingIsWantedAndCopiesLogNothing) {
  LogCapture log;
  Hooker unwanted;
  Hooker wanted(true);
  Hooker copy(wanted);
  copy = unwanted;
  // Four objects and assignments, two lines: only the constructors that decide about hooking log,
  // while copying and assigning stay silent.
  EXPECT_EQ((Strings{"No keyboard hooking", "Trying to install keyboard hook"}),
            log.Messages(google::GLOG_INFO));
}

TEST_F(PrintScreenHook, FirstObjectInstallsAndTheLastRemovesTheHook) {
  LogCapture log;
  {
    HookerPrintScreen first;
    {
      HookerPrintScreen second;
      EXPECT_EQ(1, system.installs);
    }
    EXPECT_EQ(0, system.uninstalls) << "the first object still needs the hook";
  }
  EXPECT_EQ(1, system.uninstalls);
  // Each object logs its attempt, but only the first one leads to an installation, so "installed"
  // appears once between the two attempts.
  EXPECT_EQ((Strings{"Trying to install keyboard hook", "Keyboard hook installed",
                     "Trying to install keyboard hook", "Keyboard hook uninstalled"}),
            log.Messages(google::GLOG_INFO));
  for (const auto& line : log.Lines()) EXPECT_EQ("Hooker.cpp", line.file) << line.message;
  EXPECT_TRUE(log.Messages(google::GLOG_WARNING).empty());
}

TEST_F(PrintScreenHook, KeyDownsAndUpsAreDispatchedOnceEachAndAlwaysTaken) {
  struct Case {
    const char* what;
    std::vector<unsigned> messages;
    Strings calls;
  };
  // Ordinary and system messages drive one shared state. For a held key, three key-downs and a
  // key-up are four taken events but a single press and release. A release without a press is
  // taken too, yet calls nobody.
  const Case cases[] = {
      {"a tap", {kKeyDown, kKeyUp}, {"A press", "A release"}},
      {"a held key repeats its key-down",
       {kKeyDown, kKeyDown, kKeyDown, kKeyUp},
       {"A press", "A release"}},
      {"Alt+Print comes as system keys", {kSysKeyDown, kSysKeyDown, kSysKeyUp},
       {"A press", "A release"}},
      {"Alt let go while Print is held", {kSysKeyDown, kKeyUp}, {"A press", "A release"}},
      {"a release with no press before it", {kKeyUp}, {}},
      {"two taps", {kKeyDown, kKeyUp, kKeyDown, kKeyUp},
       {"A press", "A release", "A press", "A release"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    // Created anew for each row and destroyed at its end, so no row inherits a pressed key from
    // the one before.
    HookerPrintScreen hook = Recording("A");
    for (unsigned message : c.messages) EXPECT_EQ(1, system.Send(message)) << c.what;
    EXPECT_EQ(c.calls, calls) << c.what;
  }
}

TEST_F(PrintScreenHook, OtherEventsGoToTheNextHookUntouched) {
  struct Case {
    const char* what;
    int code;
    unsigned message;
    unsigned key;
  };
  // Each row differs from an accepted key-down in exactly one of code, message and key, which
  // shows that all three are checked.
  const Case cases[] = {
      {"another key", kHookAction, kKeyDown, 0x41},
      {"another hook code", 3, kKeyDown, kPrintScreenKey},
      {"another message", kHookAction, 0x102, kPrintScreenKey},
  };
  HookerPrintScreen hook = Recording("A");
  for (const Case& c : cases) {
    EXPECT_EQ(kNextHookResult, system.Send(c.message, c.key, c.code)) << c.what;
  }
  EXPECT_TRUE(calls.empty());
  // Had a passed event marked the key as down, this key-down would count as a repeat and call no
  // handler.
  EXPECT_EQ(1, system.Send(kKeyDown)) << "the state is unchanged by what passed";
  EXPECT_EQ(Strings{"A press"}, calls);
}

TEST_F(PrintScreenHook, HandlersAreCalledInCreationOrderAndEmptyFunctionsAreSkipped) {
  HookerPrintScreen a = Recording("A");
  HookerPrintScreen silent;
  HookerPrintScreen pressOnly([this] { calls.push_back("P press"); });
  HookerPrintScreen b = Recording("B");
  system.Send(kKeyDown);
  system.Send(kKeyUp);
  EXPECT_EQ((Strings{"A press", "P press", "B press", "A release", "B release"}), calls);
}

TEST_F(PrintScreenHook, CopiesShareOneRegistration) {
  LogCapture log;
  // The optionals let the test choose the moment at which each copy is destroyed.
  std::optional<HookerPrintScreen> source(Recording("A"));
  std::optional<HookerPrintScreen> copy(*source);
  HookerPrintScreen other = Recording("B");
  // The assignment gives up B's registration and joins A's, so B hears nothing from here on.
  other = *copy;
  HookerPrintScreen& same = other;
  // Self-assignment must not let go of the registration it is about to keep.
  other = same;
  system.Send(kKeyDown);
  EXPECT_EQ(Strings{"A press"}, calls) << "three objects, one registration";

  source.reset();
  copy.reset();
  system.Send(kKeyUp);
  EXPECT_EQ((Strings{"A press", "A release"}), calls) << "the last copy keeps it registered";
  EXPECT_EQ(0, system.uninstalls);
  const Strings info = log.Messages(google::GLOG_INFO);
  // The two lines come from the two Recording calls; the copies and assignments add none.
  EXPECT_EQ(2, std::count(info.begin(), info.end(), std::string("Trying to install keyboard hook")))
      << "copies log nothing";
}

TEST_F(PrintScreenHook, LastCopyGoneRemovesTheHook) {
  {
    HookerPrintScreen a = Recording("A");
    HookerPrintScreen b(a);
    HookerPrintScreen c = Recording("C");
    c = a;  // C's own registration goes with this
    system.Send(kKeyDown);
  }
  EXPECT_EQ(Strings{"A press"}, calls);
  EXPECT_EQ(1, system.uninstalls);
  // All three objects shared A's registration, so the end of the block removed the hook and the
  // key-up reaches nobody.
  EXPECT_EQ(kNoHook, system.Send(kKeyUp));
}

TEST_F(PrintScreenHook, RefusedInstallationLeavesObjectsDeafAndIsTriedAgainLater) {
  LogCapture log;
  system.refuseInstall = true;
  {
    // The refusal is not retried while objects of the failed registry live, so B causes no second
    // attempt. When both are gone, ending that registry logs the second warning. C below then
    // starts a new registry and with it a new attempt.
    HookerPrintScreen a = Recording("A");
    HookerPrintScreen b = Recording("B");
    EXPECT_EQ(1, system.installs) << "the second object joins the failed registry";
    EXPECT_EQ(kNoHook, system.Send(kKeyDown));
  }
  EXPECT_EQ((Strings{"Cannot install keyboard hook", "Cannot uninstall keyboard hook"}),
            log.Messages(google::GLOG_WARNING));

  system.refuseInstall = false;
  HookerPrintScreen c = Recording("C");
  EXPECT_EQ(2, system.installs);
  system.Send(kKeyDown);
  EXPECT_EQ(Strings{"C press"}, calls);
}

TEST_F(PrintScreenHook, NewRegistryStartsReleased) {
  std::optional<HookerPrintScreen> a(Recording("A"));
  system.Send(kKeyDown);
  // The key is still down when the last object goes. If that state survived, B's first key-down
  // would pass for a repeat and be swallowed.
  a.reset();
  HookerPrintScreen b = Recording("B");
  system.Send(kKeyDown);
  EXPECT_EQ((Strings{"A press", "B press"}), calls);
}

TEST_F(PrintScreenHook, HandlersMayDestroyAndCreateHooksDuringADispatch) {
  std::optional<HookerPrintScreen> a, b, c;

  // A destroys B, which comes later: B is not called.
  a.emplace([&] { calls.push_back("A press"); b.reset(); });
  b.emplace(Recording("B"));
  system.Send(kKeyDown);
  EXPECT_EQ(Strings{"A press"}, calls);
  a.reset();

  // A destroys itself and the registry with it, and creates C: the dispatch stops cleanly and C
  // hears the next press.
  calls.clear();
  // The handler outlives its own registration here: after the reset it still records its call and
  // creates C. The removals add up to two, one from the reset before this and one from inside the
  // handler.
  a.emplace([&] {
    a.reset();
    calls.push_back("A press after destroying itself");
    c.emplace(Recording("C"));
  });
  system.Send(kKeyDown);
  EXPECT_EQ(Strings{"A press after destroying itself"}, calls);
  EXPECT_EQ(2, system.uninstalls);
  // C's registry never saw the press, so this key-up records no release; the next key-down is C's
  // first.
  system.Send(kKeyUp);
  system.Send(kKeyDown);
  EXPECT_EQ((Strings{"A press after destroying itself", "C press"}), calls);
  c.reset();
  EXPECT_EQ(3, system.uninstalls);
  EXPECT_EQ(kNoHook, system.Send(kKeyUp));
}

TEST_F(PrintScreenHook, HandlerKeepsItsStateWhileDestroyingItself) {
  std::optional<HookerPrintScreen> a;
  std::string seen;
  // The string lives inside the handler itself. The dispatch has to keep the function alive until
  // it returns, or the lines after the reset would use a destroyed string.
  a.emplace([&, text = std::string("state of A")]() mutable {
    a.reset();
    text += " kept";
    seen = text;
  });
  system.Send(kKeyDown);
  EXPECT_EQ("state of A kept", seen);
}

TEST_F(PrintScreenHook, ThrowingHandlerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  HookerPrintScreen a([] { throw std::runtime_error("no screen"); });
  HookerPrintScreen b = Recording("B");
  // The exception does not leave the procedure: it is logged, the event still counts as taken and
  // the next handler gets its turn.
  EXPECT_EQ(1, system.Send(kKeyDown));
  EXPECT_EQ(Strings{"B press"}, calls);
  EXPECT_EQ(Strings{"Keyboard handler failed: no screen"}, log.Messages(google::GLOG_ERROR));
}

TEST_F(PrintScreenHook, DestroyingWaitsForItsHandlerRunningOnAnotherThread) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  // Atomic because a destruction that failed to wait would read it while the handler's thread
  // writes it.
  std::atomic<bool> handlerDone{false};
  std::optional<HookerPrintScreen> hook;
  hook.emplace([&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      entered = true;
    }
    changed.notify_all();
    // Gives a destruction that does not wait the time to finish first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    handlerDone = true;
  });
  std::thread eventThread([&] { system.Send(kKeyDown); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Ensures that the handler is already running before the hook is destroyed. The flag covers a
    // notification sent before the wait began as well as spurious wake-ups.
    changed.wait(lock, [&] { return entered; });
  }
  // Has to block until the handler returns, since the handler uses local variables of this test.
  hook.reset();
  // A failed EXPECT carries on to the join; leaving early would destroy a joinable thread, which
  // ends the whole process.
  EXPECT_TRUE(handlerDone) << "destroyed while its handler was running";
  eventThread.join();
}

}  // namespace
