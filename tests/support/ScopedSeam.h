#pragma once

// Test seams. Each platform stand-in that a test may fake is an interface object; the library
// reaches it through `Current<Seam>()`, and `Replace<Seam>(Seam* replacement)` puts `replacement`
// in use (nullptr: the system's own) and returns the one that was in use, never null (the
// system's object when none was replaced). Replace a seam only while nothing is calling it.
// Tests replace seams only through ScopedSeam, which puts the previous one back. A plain value
// that a test changes, rather than a platform call, is put back the same way by ScopedValue.

#include <type_traits>
#include <utility>

namespace Zelvan {
namespace Testing {

/// Puts `replacement` in use through the seam's `Replace` function for the guard's lifetime:
/// `ScopedSeam<platform::ReplaceModuleLoader> seam(fakeLoader);`
template <auto Replace>
class ScopedSeam {
 public:
  using Seam = std::remove_pointer_t<decltype(Replace(nullptr))>;

  explicit ScopedSeam(Seam& replacement) : previous(Replace(&replacement)) {}
  ~ScopedSeam() { Replace(previous); }
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  Seam* previous;
};

/// Gives `slot` the value `replacement` for the guard's lifetime, then the one it had:
/// `ScopedValue<std::size_t> limit{detail::JsonStringLengthLimit(), 8};`
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& slot, T replacement)
      : slot(slot), previous(std::exchange(slot, std::move(replacement))) {}
  ~ScopedValue() { slot = std::move(previous); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& slot;
  T previous;
};

}  // namespace Testing
}  // namespace Zelvan
