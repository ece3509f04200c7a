#pragma once

// A per-thread COM-style apartment held for an object's lifetime.
// Implemented in CoInitializer.cpp over the apartment of linux/Apartment.cpp.

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// Initializes COM (single-threaded apartment) on the calling thread for the object's lifetime.
/// Destroy it on the thread that made it.
class ZELVAN_API CoInitializer {
 public:
  CoInitializer();
  /// Undoes the constructor's initialization when that succeeded; does nothing otherwise.
  ~CoInitializer();
  CoInitializer(const CoInitializer&) = delete;
  /// Changes nothing: each object balances only its own initialization.
  CoInitializer& operator=(const CoInitializer&);

 private:
  bool initialized;
};

}  // namespace Core
}  // namespace Zelvan
