// Feeds arbitrary bytes to the JSON reader and writes back what it accepts. The written text
// must read again into the same tree (doubles bit for bit), and write again as the same text.

#include <boost/intrusive_ptr.hpp>
#include <boost/rational.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/PropertySerializer.h"
#include "tests/support/MemoryStreams.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

using Testing::TextInput;
using Testing::TextOutput;

// Whether `again`, read from the text of `tree`, is the same tree. A Double that is not finite
// is written as null, and comes back as an empty Array.
bool SameTree(const Property& tree, const Property& again) {
  if (tree.Type() == PropertyTypes::Double && !std::isfinite(tree.GetDouble())) {
    return again.Type() == PropertyTypes::Array && again.Count() == 0;
  }
  if (tree.Name() != again.Name() || tree.Type() != again.Type()) return false;
  switch (tree.Type()) {
    case PropertyTypes::Bool: return tree.GetBool() == again.GetBool();
    case PropertyTypes::Double: {
      const double a = tree.GetDouble(), b = again.GetDouble();
      return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
    case PropertyTypes::Int64: return tree.GetInt64() == again.GetInt64();
    case PropertyTypes::String: return tree.GetString() == again.GetString();
    case PropertyTypes::Ratio: return tree.GetRatio() == again.GetRatio();
    case PropertyTypes::Array: {
      if (tree.Count() != again.Count()) return false;
      auto other = again.begin();
      for (const Property& child : tree) {
        if (!SameTree(child, *other++)) return false;
      }
      return true;
    }
    case PropertyTypes::Empty: return false;  // the reader makes none
  }
  return false;
}

Property Read(const std::string& text) {
  Property tree;
  PropertySerializer::Deserialize(tree, new TextInput(text), false);
  return tree;
}

std::string Written(const Property& tree) {
  std::string text;
  PropertySerializer::Serialize(tree, new TextOutput(text), false);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Property tree;
  try {
    PropertySerializer::Deserialize(tree, new TextInput(data, size), false);
  } catch (const JsonException&) {
    return 0;
  } catch (const std::invalid_argument&) {  // a member name that is empty up to its first NUL
    return 0;
  } catch (const boost::bad_rational&) {  // a "frameRateRatio" text with a zero denominator
    return 0;
  }
  const std::string text = Written(tree);
  const Property again = Read(text);
  if (!SameTree(tree, again)) std::abort();
  // The text settles at once, but for infinities: written as null, they come back as {}.
  const std::string settled = Written(again);
  if (settled != text && Written(Read(settled)) != settled) std::abort();
  return 0;
}
