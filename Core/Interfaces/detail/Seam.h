#pragma once

// Test seams: each platform stand-in that a test may fake is an interface object, reached
// through `Current<Seam>()`; `Replace<Seam>(replacement)` puts `replacement` in use (null: the
// system's own) and returns the one that was in use, never null (the system's object when none
// was replaced). SeamSlot holds that contract once for every seam.

#include <atomic>

namespace Zelvan {
namespace Core {
namespace detail {

/// The object in use for one seam: what `System()` returns unless a test replaced it.
template <class Seam, Seam& (*System)()>
class SeamSlot {
 public:
  constexpr SeamSlot() = default;
  SeamSlot(const SeamSlot&) = delete;
  SeamSlot& operator=(const SeamSlot&) = delete;

  Seam& Current() const {
    Seam* current = replacement.load(std::memory_order_acquire);
    return current != nullptr ? *current : System();
  }

  Seam* Replace(Seam* next) {
    Seam* previous = replacement.exchange(next, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &System();
  }

 private:
  std::atomic<Seam*> replacement{nullptr};
};

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
