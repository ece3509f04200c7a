/*
 * Tests a guard that pairs an enter function with a leave function, and a timer that adds its run
 * time to a counter. The guard tests log calls as letters in a shared string, so one comparison
 * checks both the order and the number of calls. The guard tracks whether its scope is entered;
 * that state decides whether leaving, by hand or through the destructor, calls anything.
 */
#include "Core/Interfaces/ScopeUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "Core/Interfaces/detail/Microseconds.h"

namespace {

using namespace Zelvan::Core;

// Functions that write "E" and "L" into a shared record of calls.
struct Calls {
  std::string record;
  std::function<void()> Enter(char mark = 'E') {
    return [this, mark] { record += mark; };
  }
  std::function<void()> Leave(char mark = 'L') {
    return [this, mark] { record += mark; };
  }
};

TEST(ScopedFunctionCall, EntersOnceAndLeavesOnce) {
  Calls calls;
  {
    ScopedFunctionCall guard(calls.Enter(), calls.Leave(), false);
    EXPECT_FALSE(guard.IsScopeEntered());
    EXPECT_EQ("", calls.record);
    guard.ScopeEnter();
    guard.ScopeEnter();
    EXPECT_TRUE(guard.IsScopeEntered());
    EXPECT_EQ("E", calls.record);
    guard.ScopeLeave();
    guard.ScopeLeave();
    EXPECT_FALSE(guard.IsScopeEntered());
    EXPECT_EQ("EL", calls.record);
  }
  EXPECT_EQ("EL", calls.record);
}

TEST(ScopedFunctionCall, EnterNowAndLeaveOnlyForms) {
  Calls calls;
  {
    ScopedFunctionCall entered(calls.Enter(), calls.Leave(), true);
    EXPECT_EQ("E", calls.record);
  }
  EXPECT_EQ("EL", calls.record);
  {
    // With only a leave function there is nothing to run at entry, so the guard counts as entered
    // from construction.
    ScopedFunctionCall leaveOnly(calls.Leave('l'));
    EXPECT_TRUE(leaveOnly.IsScopeEntered());
    EXPECT_EQ("EL", calls.record);
  }
  EXPECT_EQ("ELl", calls.record);
}

TEST(ScopedFunctionCall, EnteringWithoutAnEnterFunctionStillMarksTheScope) {
  Calls calls;
  {
    ScopedFunctionCall guard(nullptr, calls.Leave(), false);
    guard.ScopeEnter();
    EXPECT_TRUE(guard.IsScopeEntered());
  }
  EXPECT_EQ("L", calls.record);
  ScopedFunctionCall empty;
  empty.ScopeEnter();
  empty.ScopeLeave();
  EXPECT_FALSE(empty.IsScopeEntered());
}

// The entered state travels with the functions, so the leave still runs once, from the target's
// destructor.
TEST(ScopedFunctionCall, MovingHandsTheLeaveToTheTarget) {
  Calls calls;
  {
    ScopedFunctionCall source(calls.Leave());
    ScopedFunctionCall target(std::move(source));
    EXPECT_FALSE(source.IsScopeEntered());
    EXPECT_TRUE(target.IsScopeEntered());
    source.ScopeEnter();  // its functions went with the move
    source.ScopeLeave();
    EXPECT_EQ("", calls.record);
  }
  EXPECT_EQ("L", calls.record);
}

// The target's old leave would be lost if it were simply overwritten, so it runs during the
// assignment; the one taken over runs at the end of the block.
TEST(ScopedFunctionCall, MoveAssignmentLeavesTheTargetsOwnScopeFirst) {
  Calls calls;
  {
    ScopedFunctionCall target(calls.Leave('t'));
    ScopedFunctionCall source(calls.Leave('s'));
    target = std::move(source);
    EXPECT_EQ("t", calls.record);
    EXPECT_FALSE(source.IsScopeEntered());
    EXPECT_TRUE(target.IsScopeEntered());
  }
  EXPECT_EQ("ts", calls.record);
}

// The entered state changes only after the function has returned, so a failed call can be tried
// again.
TEST(ScopedFunctionCall, ThrowingFunctionsLeaveTheStateAsItWas) {
  bool failing = true;
  auto fail = [&failing] {
    if (failing) throw std::runtime_error("no");
  };
  ScopedFunctionCall guard(fail, fail, false);
  EXPECT_THROW(guard.ScopeEnter(), std::runtime_error);
  EXPECT_FALSE(guard.IsScopeEntered());

  Calls calls;
  ScopedFunctionCall leaving(fail);
  ScopedFunctionCall other(calls.Leave());
  EXPECT_THROW(leaving.ScopeLeave(), std::runtime_error);
  EXPECT_TRUE(leaving.IsScopeEntered());
  // The target's own leave throws before anything is taken from the source, so both guards stay
  // entered and keep their duties.
  EXPECT_THROW(leaving = std::move(other), std::runtime_error);
  EXPECT_TRUE(leaving.IsScopeEntered());
  EXPECT_TRUE(other.IsScopeEntered());
  failing = false;  // the destructors may not throw
}

TEST(TimerSimple, CountsWholeMicrosecondsTruncated) {
  using boost::chrono::nanoseconds;
  EXPECT_EQ(0, detail::WholeMicroseconds(nanoseconds(999)));
  EXPECT_EQ(1, detail::WholeMicroseconds(nanoseconds(1999)));
  EXPECT_EQ(2, detail::WholeMicroseconds(nanoseconds(2000)));
}

TEST(TimerSimple, TimersInARowAddUpInTheCounter) {
  // Starting away from zero shows that the timer adds to the counter instead of overwriting it.
  long long total = 1000000;
  long long first = 0;
  {
    TimerSimple timer(total);
    SleepFor(2);
    // Read before the destructor adds the final time, so this is a lower bound for what the
    // counter gains. The sleep of 2 must last at least 2000 microseconds.
    first = timer.Elapsed();
    EXPECT_GE(first, 2000);
  }
  EXPECT_GE(total, 1000000 + first);
  const long long afterFirst = total;
  { TimerSimple timer(total); }
  // The empty scope may take less than a microsecond and add 0, so equality is allowed.
  EXPECT_GE(total, afterFirst);
}

}  // namespace
