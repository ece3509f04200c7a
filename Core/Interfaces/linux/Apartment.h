#pragma once

// The per-thread apartment that stands in for COM initialization: results and counting follow
// CoInitializeEx and CoUninitialize.

#include <cstdint>

namespace Zelvan {
namespace Core {
namespace platform {

enum class ApartmentModel { SingleThreaded, MultiThreaded };

/// An HRESULT: negative values are failures.
using ApartmentResult = std::int32_t;
/// S_OK: the thread's first initialization.
constexpr ApartmentResult kApartmentInitialized = 0;
/// S_FALSE: a nested initialization in the thread's model.
constexpr ApartmentResult kApartmentAlreadyInitialized = 1;
/// RPC_E_CHANGED_MODE: the thread is initialized in the other model; nothing changes.
constexpr ApartmentResult kApartmentChangedMode = static_cast<ApartmentResult>(0x80010106u);

inline bool IsSuccess(ApartmentResult result) { return result >= 0; }

/// Initializes the calling thread's apartment in `model`, or counts one more initialization.
ApartmentResult InitializeApartment(ApartmentModel model);
/// Takes back one initialization of the calling thread; nothing when it holds none.
void UninitializeApartment();
/// The number of initializations the calling thread holds.
int ApartmentDepth();

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
