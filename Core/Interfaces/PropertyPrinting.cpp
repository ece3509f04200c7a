#include <ostream>
#include <sstream>

#include "Core/Interfaces/Property.h"
#include "Core/Interfaces/detail/PropertyErrorInfo.h"
#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {
namespace Core {

namespace {

// Inserts a scalar with the stream's own formatting; false for Empty and Array.
bool InsertScalar(const Property& property, std::ostream& stream) {
  switch (property.Type()) {
    case PropertyTypes::Bool: stream << property.GetBool(); return true;
    case PropertyTypes::Double: stream << property.GetDouble(); return true;
    case PropertyTypes::Int64: stream << property.GetInt64(); return true;
    case PropertyTypes::String: stream << property.GetString(); return true;
    case PropertyTypes::Ratio: stream << property.GetRatio(); return true;
    case PropertyTypes::Empty:
    case PropertyTypes::Array: break;
  }
  return false;
}

}  // namespace

void PrintCorePropertyValue(const Property& property, int indent, std::ostream& stream,
                            bool printName, bool newLine) {
  for (int i = 0; i < indent; ++i) stream << '\t';
  if (printName) stream << property.Name() << ": ";
  if (property.Type() == PropertyTypes::Empty) {
    stream << "Empty";
  } else if (property.Type() == PropertyTypes::Array) {
    stream << "Array" << std::endl;
    // Iteration visits the children in index order without walking the list for each one.
    for (const Property& child : property) {
      PrintCorePropertyValue(child, indent + 1, stream, true, true);
    }
  } else {
    InsertScalar(property, stream);
  }
  if (newLine) stream << std::endl;
}

std::string PropertyValueToString(const Property& property) {
  std::ostringstream stream;
  if (!InsertScalar(property, stream)) {
    ZELVAN_THROW_EXCEPTION(
        AttachCallStack(PropertyException() << detail::DescriptionInfo("Wrong property type")));
  }
  return stream.str();
}

}  // namespace Core
}  // namespace Zelvan
