/*
 * Expands one macro for each host interface, giving their declared special members a compiled
 * home.
 */
#include "Core/Interfaces/HostInterfaces.h"

#include "Core/Interfaces/detail/InterfaceMembers.h"

namespace Zelvan {

ZELVAN_INTERFACE_MEMBERS(ISerializable);

namespace Core {

ZELVAN_INTERFACE_MEMBERS(IAsyncActionHandle);
ZELVAN_INTERFACE_MEMBERS(ILocalizationManager);

}  // namespace Core
}  // namespace Zelvan
