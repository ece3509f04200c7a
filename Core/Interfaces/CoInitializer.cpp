#include "Core/Interfaces/CoInitializer.h"

#include "Core/Interfaces/linux/Apartment.h"

namespace Zelvan {
namespace Core {

CoInitializer::CoInitializer()
    : initialized_(platform::IsSuccess(
          platform::InitializeApartment(platform::ApartmentModel::SingleThreaded))) {}

CoInitializer::~CoInitializer() {
  if (initialized_) platform::UninitializeApartment();
}

CoInitializer& CoInitializer::operator=(const CoInitializer&) { return *this; }

}  // namespace Core
}  // namespace Zelvan
