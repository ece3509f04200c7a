#include "Core/Interfaces/linux/Apartment.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

struct Apartment {
  int depth = 0;
  ApartmentModel model = ApartmentModel::SingleThreaded;
};

thread_local Apartment t_apartment;

}  // namespace

ApartmentResult InitializeApartment(ApartmentModel model) {
  if (t_apartment.depth == 0) {
    t_apartment.model = model;
    t_apartment.depth = 1;
    return kApartmentInitialized;
  }
  if (t_apartment.model != model) return kApartmentChangedMode;
  ++t_apartment.depth;
  return kApartmentAlreadyInitialized;
}

void UninitializeApartment() {
  if (t_apartment.depth > 0) --t_apartment.depth;
}

int ApartmentDepth() { return t_apartment.depth; }

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
