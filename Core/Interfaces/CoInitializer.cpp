/*
 * Ties one single-threaded apartment to an object's lifetime: the constructor records whether
 * initialization succeeded, and the destructor undoes only a recorded success.
 */
#include "Core/Interfaces/CoInitializer.h"

#include "Core/Interfaces/linux/Apartment.h"

namespace Zelvan {
namespace Core {

CoInitializer::CoInitializer()
    : initialized(platform::IsSuccess(
          platform::InitializeApartment(platform::ApartmentModel::SingleThreaded))) {}

CoInitializer::~CoInitializer() {
  if (initialized) platform::UninitializeApartment();
}

CoInitializer& CoInitializer::operator=(const CoInitializer&) { return *this; }

}  // namespace Core
}  // namespace Zelvan
