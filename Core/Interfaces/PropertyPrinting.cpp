#include <algorithm>
#include <array>
#include <limits>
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

constexpr std::array<char, 4096> MakeTabs() {
  std::array<char, 4096> tabs{};
  for (char& c : tabs) c = '\t';
  return tabs;
}
constexpr std::array<char, 4096> kTabs = MakeTabs();

// The first tab is inserted so that it takes the stream's width as any insertion would; the
// rest go in blocks, since an indent may be as large as an int allows.
void WriteTabs(int count, std::ostream& stream) {
  if (count <= 0) return;
  stream << '\t';
  for (int left = count - 1; left > 0;) {
    const int block = std::min(left, static_cast<int>(kTabs.size()));
    stream.write(kTabs.data(), block);
    left -= block;
  }
}

}  // namespace

void PrintCorePropertyValue(const Property& property, int indent, std::ostream& stream,
                            bool printName, bool newLine) {
  WriteTabs(indent, stream);
  if (printName) stream << property.Name() << ": ";
  if (property.Type() == PropertyTypes::Empty) {
    stream << "Empty";
  } else if (property.Type() == PropertyTypes::Array) {
    stream << "Array" << std::endl;
    // Children sit one level deeper, except at the largest indent, which the int cannot pass.
    const int childIndent = indent < std::numeric_limits<int>::max() ? indent + 1 : indent;
    // Iteration visits the children in index order without walking the list for each one.
    for (const Property& child : property) {
      PrintCorePropertyValue(child, childIndent, stream, true, true);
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
