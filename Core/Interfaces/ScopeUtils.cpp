/*
 * Ties actions to the lifetime of a scope. In ScopedFunctionCall the entered flag records whether
 * the leave function is still owed: entering sets it, leaving clears it, and a move hands it over
 * with both functions. TimerSimple adds its lifetime to a counter held by reference, which must
 * therefore outlive it.
 */
#include "Core/Interfaces/ScopeUtils.h"

#include <chrono>
#include <thread>
#include <utility>

#include "Core/Interfaces/detail/Microseconds.h"

namespace Zelvan {
namespace Core {

ScopedFunctionCall::ScopedFunctionCall() : entered(false) {}

ScopedFunctionCall::ScopedFunctionCall(const std::function<void()>& leave)
    : entered(true), onLeave(leave) {}

ScopedFunctionCall::ScopedFunctionCall(const std::function<void()>& enter,
                                       const std::function<void()>& leave, bool enterNow)
    : entered(false), onEnter(enter), onLeave(leave) {
  if (enterNow) ScopeEnter();
}

ScopedFunctionCall::ScopedFunctionCall(ScopedFunctionCall&& other)
    : entered(std::exchange(other.entered, false)),
      onEnter(std::exchange(other.onEnter, nullptr)),
      onLeave(std::exchange(other.onLeave, nullptr)) {}

ScopedFunctionCall& ScopedFunctionCall::operator=(ScopedFunctionCall&& other) {
  // Runs before the self-check, so even a self-move leaves the scope, though it keeps both
  // functions.
  ScopeLeave();
  if (this != &other) {
    entered = std::exchange(other.entered, false);
    onEnter = std::exchange(other.onEnter, nullptr);
    onLeave = std::exchange(other.onLeave, nullptr);
  }
  return *this;
}

// A leave function that throws here ends the process through std::terminate, because the
// destructor is noexcept.
ScopedFunctionCall::~ScopedFunctionCall() noexcept { ScopeLeave(); }

bool ScopedFunctionCall::IsScopeEntered() const { return entered; }

void ScopedFunctionCall::ScopeEnter() {
  if (entered) return;
  if (onEnter) onEnter();
  entered = true;
}

void ScopedFunctionCall::ScopeLeave() {
  if (!entered) return;
  if (onLeave) onLeave();
  // Reached only once onLeave has returned, so after a throw a later ScopeLeave calls it again.
  entered = false;
}

TimerSimple::TimerSimple(long long& accumulator)
    : start(boost::chrono::steady_clock::now()), accumulator(accumulator) {}

TimerSimple::~TimerSimple() { accumulator += Elapsed(); }

long long TimerSimple::Elapsed() const {
  return detail::WholeMicroseconds(boost::chrono::steady_clock::now() - start);
}

void SleepFor(unsigned int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Core
}  // namespace Zelvan
