#pragma once

// Scope helpers: a call made when a scope ends, a simple timer, and sleeping.
// Implemented in ScopeUtils.cpp.

#include <functional>

#include <boost/chrono/system_clocks.hpp>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// A scope guard: runs an enter function when the scope is entered and a leave function when
/// it is left, at the latest at destruction. Movable, not copyable.
class ZELVAN_API ScopedFunctionCall {
 public:
  /// Not entered, with no functions.
  ScopedFunctionCall();
  /// Already entered: `leave` runs at destruction.
  explicit ScopedFunctionCall(const std::function<void()>& leave);
  /// Not entered until ScopeEnter, which runs at once when `enterNow` is true.
  ScopedFunctionCall(const std::function<void()>& enter, const std::function<void()>& leave,
                     bool enterNow);
  /// Takes `other`'s state; `other` is left not entered, with no functions.
  ScopedFunctionCall(ScopedFunctionCall&& other);
  /// Leaves its own scope first, then takes `other`'s state.
  ScopedFunctionCall& operator=(ScopedFunctionCall&& other);
  ScopedFunctionCall(const ScopedFunctionCall&) = delete;
  ScopedFunctionCall& operator=(const ScopedFunctionCall&) = delete;
  /// Leaves the scope.
  ~ScopedFunctionCall() noexcept;

  bool IsScopeEntered() const;
  /// Runs the enter function unless already entered; a throwing one leaves it not entered.
  void ScopeEnter();
  /// Runs the leave function if entered; a throwing one leaves it entered.
  void ScopeLeave();

 private:
  bool entered;
  std::function<void()> onEnter;
  std::function<void()> onLeave;
};

/// Adds the microseconds it lived to a caller's counter when it is destroyed.
class ZELVAN_API TimerSimple {
 public:
  explicit TimerSimple(long long& accumulator);
  TimerSimple(const TimerSimple&) = delete;
  TimerSimple& operator=(const TimerSimple&) = delete;
  ~TimerSimple();

  /// Whole microseconds since construction, on the monotonic clock.
  long long Elapsed() const;

 private:
  boost::chrono::steady_clock::time_point start;
  long long& accumulator;
};

/// Blocks the calling thread for at least `milliseconds`.
ZELVAN_API void SleepFor(unsigned int milliseconds);

}  // namespace Core
}  // namespace Zelvan
