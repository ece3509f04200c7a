#include "Core/Interfaces/PropertySerializer.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/Interfaces/detail/JsonText.h"
#include "Core/Interfaces/detail/PropertyErrorInfo.h"
#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {

std::string detail::WriteJsonDouble(double value) {
  // to_chars is "%.17g" in the C locale, whatever locale the process has set.
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 17);
  std::string number(text, result.ptr);
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

namespace Core {
namespace PropertySerializer {

namespace {

using JsonAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonAllocator>;
using JsonDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonAllocator, rapidjson::CrtAllocator>;

// Hands every byte of the text to the host's output on its own, as it is produced.
class JsonOutputStream {
 public:
  typedef char Ch;

  explicit JsonOutputStream(boost::intrusive_ptr<IDataOutput> output) : out(std::move(output)) {}

  void Put(char c) { static_cast<IByteDataOutput&>(*out).Write(&c, 1); }
  // The writer asks for this at the end of the text; there is nothing held back to push.
  void Flush() {}

 private:
  boost::intrusive_ptr<IDataOutput> out;
};

// The compact writer with the library's own number text for doubles.
class JsonWriter : public rapidjson::Writer<JsonOutputStream> {
 public:
  explicit JsonWriter(JsonOutputStream& stream) : rapidjson::Writer<JsonOutputStream>(stream) {}

  bool Double(double value) {
    const std::string text = detail::WriteJsonDouble(value);
    return RawValue(text.data(), text.size(), rapidjson::kNumberType);
  }
};

// The JSON text of a name stops at its first NUL byte.
JsonValue NameValue(const std::string& name, JsonAllocator& allocator) {
  return JsonValue(name.c_str(), allocator);
}

// The text PropertyValueToString gives, without building a stream where the process keeps the
// classic locale (the one that writes plain digits).
std::string RatioText(const Property& ratio) {
  if (std::locale() != std::locale::classic()) return PropertyValueToString(ratio);
  const boost::rational<long long> value = ratio.GetRatio();
  return std::to_string(value.numerator()) + '/' + std::to_string(value.denominator());
}

[[noreturn]] void ThrowParseError(const char* text, const char* function, const char* file,
                                  int line) {
  detail::ThrowWithLocation(Core::JsonException() << detail::ParseErrorInfo(text), function, file,
                            line);
}

#define ZELVAN_THROW_PARSE_ERROR(text) \
  ThrowParseError(text, BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)

// A value that loads as nothing leaves the empty Array that SetChild made, which the writer
// gives as {}: it counts as one more level of nesting, and so does a value that the writer gives
// back as null, so that what the reader accepts, the writer writes as text it accepts again.
bool IsUnloadableRatio(const std::string& memberName, const char* text, size_t length) {
  if (memberName != "frameRateRatio") return false;
  boost::rational<long long> ratio(0, 1);
  try {
    return !RatioFromString(std::string(text, length), ratio);
  } catch (const boost::bad_rational&) {
    return false;  // loading it throws, which Load reports itself
  }
}

bool LeavesEmptyArray(const JsonValue& value, const char* memberName) {
  if (value.IsNull() || (value.IsUint64() && !value.IsInt64())) return true;
  if (value.IsDouble() && !std::isfinite(value.GetDouble())) return true;  // written as null
  return memberName != nullptr && value.IsString() &&
         IsUnloadableRatio(memberName, value.GetString(), value.GetStringLength());
}

// Passes the parser's events on to the document, refusing a root that is not an object or an
// array and nesting deeper than the limit, both as parse errors.
class BoundedDepthHandler {
 public:
  typedef char Ch;

  explicit BoundedDepthHandler(JsonDocument& document) : document(document) {}

  bool Null() { return InContainer() && FitsOneLevelMore() && document.Null(); }
  bool Bool(bool b) { return InContainer() && document.Bool(b); }
  bool Int(int i) { return InContainer() && document.Int(i); }
  bool Uint(unsigned u) { return InContainer() && document.Uint(u); }
  bool Int64(std::int64_t i) { return InContainer() && document.Int64(i); }
  bool Uint64(std::uint64_t u) {
    const bool loadable = u <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
    return InContainer() && (loadable || FitsOneLevelMore()) && document.Uint64(u);
  }
  // A number beyond the range of a double reads as an infinity, which the writer gives as null.
  bool Double(double d) {
    return InContainer() && (std::isfinite(d) || FitsOneLevelMore()) && document.Double(d);
  }
  bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
    return InContainer() && document.RawNumber(text, length, copy);
  }
  bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
    const bool fits =
        FitsOneLevelMore() || !innermostIsObject || !IsUnloadableRatio(key, text, length);
    return InContainer() && fits && document.String(text, length, copy);
  }
  bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
    if (depth == detail::kMaxJsonDepth) key.assign(text);  // names end at their first NUL
    return document.Key(text, length, copy);
  }
  bool StartObject() { return Enter(true) && document.StartObject(); }
  bool EndObject(rapidjson::SizeType memberCount) {
    --depth;
    return document.EndObject(memberCount);
  }
  bool StartArray() { return Enter(false) && document.StartArray(); }
  bool EndArray(rapidjson::SizeType elementCount) {
    --depth;
    return document.EndArray(elementCount);
  }

 private:
  bool InContainer() const { return depth > 0; }
  bool FitsOneLevelMore() const { return depth < detail::kMaxJsonDepth; }
  bool Enter(bool isObject) {
    if (++depth > detail::kMaxJsonDepth) return false;
    innermostIsObject = isObject;
    return true;
  }

  JsonDocument& document;
  int depth = 0;
  // Known only at the deepest level, the one place where they matter.
  bool innermostIsObject = false;
  std::string key;
};

// The same limit for a document that a host built. Iterative, so that the check itself cannot
// exhaust the stack.
bool NestedDeeperThan(const JsonValue& root, int limit) {
  struct Pending {
    const JsonValue* value;
    int depth;
    const char* memberName;
  };
  std::vector<Pending> pending{{&root, 1, nullptr}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const JsonValue& value = *next.value;
    if (value.IsObject()) {
      if (next.depth > limit) return true;
      for (const auto& member : value.GetObject()) {
        pending.push_back({&member.value, next.depth + 1, member.name.GetString()});
      }
    } else if (value.IsArray()) {
      if (next.depth > limit) return true;
      for (const JsonValue& element : value.GetArray()) {
        pending.push_back({&element, next.depth + 1, nullptr});
      }
    } else if (next.depth > limit && LeavesEmptyArray(value, next.memberName)) {
      return true;
    }
  }
  return false;
}

// SetChild(name) of a target, with the first child of each name found in constant time once
// the target is wide: loading n members then costs time in proportion to n, not n squared.
class ChildFinder {
 public:
  ChildFinder(Property& target, rapidjson::SizeType incoming)
      : target(target), indexed(incoming >= kIndexFrom) {}

  Property& SetChild(const std::string& name) {
    // The target's own member reports an empty name or a target that is no Array.
    if (!indexed || name.empty() || target.Type() != PropertyTypes::Array) {
      return target.SetChild(name);
    }
    if (!built) {
      for (Property& child : target) firstByName.emplace(child.Name(), &child);
      built = true;
    }
    const auto found = firstByName.find(name);
    if (found != firstByName.end()) {
      found->second->SetArrayType();
      return *found->second;
    }
    Property& child = target.AddNamed(Property(name));
    firstByName.emplace(child.Name(), &child);
    return child;
  }

 private:
  static constexpr rapidjson::SizeType kIndexFrom = 32;

  Property& target;
  const bool indexed;
  bool built = false;
  // Keys view the children's own names, which loading never changes.
  std::unordered_map<std::string_view, Property*> firstByName;
};

void LoadValue(Property& target, JsonValue& value) {
  switch (value.GetType()) {
    case rapidjson::kObjectType: {
      ChildFinder children(target, value.MemberCount());
      for (auto& member : value.GetObject()) {
        LoadValue(children.SetChild(std::string(member.name.GetString())), member.value);
      }
      break;
    }
    case rapidjson::kArrayType: {
      ChildFinder children(target, value.Size());
      for (JsonValue& element : value.GetArray()) {
        LoadValue(children.SetChild(std::to_string(target.Count())), element);
      }
      break;
    }
    case rapidjson::kTrueType:
    case rapidjson::kFalseType: target = value.GetBool(); break;
    case rapidjson::kNumberType:
      if (value.IsDouble()) {
        target = value.GetDouble();
      } else if (value.IsInt64()) {
        target = static_cast<long long>(value.GetInt64());
      }
      // Integers from 2^63 to 2^64 - 1 have no Property form and leave the target as it is.
      break;
    case rapidjson::kStringType: {
      std::string text(value.GetString(), value.GetStringLength());
      if (target.Name() == "frameRateRatio") {
        boost::rational<long long> ratio(0, 1);
        if (RatioFromString(text, ratio)) target = ratio;
      } else {
        target = text;
      }
      break;
    }
    case rapidjson::kNullType: break;
  }
}

}  // namespace

void Save(const Property& tree, JsonValue& value, JsonAllocator& allocator) {
  switch (tree.Type()) {
    case PropertyTypes::Empty: break;
    case PropertyTypes::Bool: value.SetBool(tree.GetBool()); break;
    case PropertyTypes::Double: {
      // JSON has no number for infinities and NaN; null keeps the text readable.
      const double number = tree.GetDouble();
      if (std::isfinite(number)) {
        value.SetDouble(number);
      } else {
        value.SetNull();
      }
      break;
    }
    case PropertyTypes::Int64: value.SetInt64(tree.GetInt64()); break;
    case PropertyTypes::String: {
      const std::string& text = tree.GetString();
      value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
      break;
    }
    case PropertyTypes::Ratio: {
      const std::string text = RatioText(tree);
      value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
      break;
    }
    case PropertyTypes::Array:
      value.SetObject();
      // Iteration gives the children in index order without a walk from the front for each.
      for (const Property& child : tree) {
        JsonValue childValue;
        Save(child, childValue, allocator);
        JsonValue name = NameValue(child.Name(), allocator);
        value.AddMember(name, childValue, allocator);
      }
      break;
  }
}

void Serialize(const Property& tree, boost::intrusive_ptr<IDataOutput> out, bool wrap) {
  JsonDocument document;
  JsonAllocator& allocator = document.GetAllocator();
  if (wrap) {
    JsonValue inner;
    Save(tree, inner, allocator);
    JsonValue name = NameValue(tree.Name(), allocator);
    document.SetObject();
    document.AddMember(name, inner, allocator);
  } else {
    Save(tree, document, allocator);
  }
  JsonOutputStream stream(std::move(out));
  JsonWriter writer(stream);
  document.Accept(writer);
}

void Load(Property& target, JsonValue& value) {
  if (NestedDeeperThan(value, detail::kMaxJsonDepth)) ZELVAN_THROW_PARSE_ERROR("Parse error");
  LoadValue(target, value);
}

void Deserialize(Property& target, boost::intrusive_ptr<IDataInput> in, bool unwrap) {
  const std::uint64_t size = in->GetSize();
  // n bytes and a zero after them: the text ends at the first zero byte, also after a short read.
  std::string text(size, '\0');
  static_cast<IByteDataInput&>(*in).Read(&text[0], size);
  text[size] = '\0';

  JsonDocument document;
  bool parsed = false;
  auto parse = [&text, &parsed](JsonDocument& into) {
    BoundedDepthHandler handler(into);
    rapidjson::StringStream stream(text.c_str());
    rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>> reader;
    parsed = !reader.Parse(stream, handler).IsError();
    return parsed;
  };
  document.Populate(parse);
  if (!parsed) ZELVAN_THROW_PARSE_ERROR("Parse error");
  if (!document.IsObject() && !document.IsArray()) {
    ZELVAN_THROW_PARSE_ERROR("Root object has unsupported type");
  }
  std::string().swap(text);  // the document holds copies of every string

  LoadValue(target, document);
  if (unwrap) {
    // Moving the first child out gives what a copy of it would give, without copying the tree.
    Property first(std::move(target[0ULL]));
    target = std::move(first);
  }
}

}  // namespace PropertySerializer
}  // namespace Core
}  // namespace Zelvan
