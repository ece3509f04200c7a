/*
 * Defines the stream interfaces' special members through one shared macro, plus the empty default
 * Cancel.
 */
#include "Core/Interfaces/DataStreams.h"

#include "Core/Interfaces/detail/InterfaceMembers.h"

namespace Zelvan {
namespace Core {

ZELVAN_INTERFACE_MEMBERS(IDataInput);
ZELVAN_INTERFACE_MEMBERS(IByteDataOutput);
ZELVAN_INTERFACE_MEMBERS(IDataOutput);

void IByteDataOutput::Cancel() {}

}  // namespace Core
}  // namespace Zelvan
