/*
 * Counts each thread's nested initializations, keeping the first one's model until the count is
 * back at zero.
 */
#include "Core/Interfaces/linux/Apartment.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

struct Apartment {
  int depth = 0;
  ApartmentModel model = ApartmentModel::SingleThreaded;
};

thread_local Apartment s_apartment;

}  // namespace

ApartmentResult InitializeApartment(ApartmentModel model) {
  if (s_apartment.depth == 0) {
    s_apartment.model = model;
    s_apartment.depth = 1;
    return kApartmentInitialized;
  }
  // A refusal adds no count, so it must not be paired with UninitializeApartment.
  if (s_apartment.model != model) return kApartmentChangedMode;
  ++s_apartment.depth;
  return kApartmentAlreadyInitialized;
}

void UninitializeApartment() {
  // Stopping at zero keeps the next first initialization recognizable.
  if (s_apartment.depth > 0) --s_apartment.depth;
}

int ApartmentDepth() { return s_apartment.depth; }

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
