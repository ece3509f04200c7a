#include "Core/Interfaces/PropertySerializer.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/Interfaces/detail/JsonText.h"
#include "Core/Interfaces/detail/PropertyErrorInfo.h"
#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {

namespace detail {

namespace {

// to_chars is "%.17g" in the C locale, whatever locale the process has set.
char* PutJsonDouble(char* text, double value) {
  char* const end = std::to_chars(text, text + 32, value, std::chars_format::general, 17).ptr;
  for (const char* c = text; c != end; ++c) {
    if (*c == '.' || *c == 'e') return end;
  }
  end[0] = '.';
  end[1] = '0';
  return end + 2;
}

}  // namespace

std::string WriteJsonDouble(double value) {
  char text[40];
  return std::string(text, PutJsonDouble(text, value));
}

std::size_t& JsonStringLengthLimit() {
  static std::size_t limit = kMaxJsonStringLength;
  return limit;
}

}  // namespace detail

namespace Core {
namespace PropertySerializer {

namespace {

using JsonAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonAllocator>;
using Ratio = boost::rational<long long>;

[[noreturn]] void ThrowJsonError(const char* text, const char* function, const char* file,
                                 int line) {
  detail::ThrowWithLocation(Core::JsonException() << detail::ParseErrorInfo(text), function, file,
                            line);
}

#define ZELVAN_THROW_PARSE_ERROR(text) \
  ThrowJsonError(text, BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)

// ---- writing ----

// A name's JSON text stops at its first NUL byte.
std::string_view JsonName(const std::string& name) {
  return std::string_view(name.c_str(), std::strlen(name.c_str()));
}

// Refuses what the JSON layer cannot hold, instead of cutting its length modulo 2^32.
void RequireLengthWithin(std::size_t length, std::size_t limit) {
  if (length > limit) ZELVAN_THROW_PARSE_ERROR("String too long");
}

// A Ratio's JSON text is the classic-locale "n/d" whatever locale the process has set, so that
// the reader, which takes plain digits only, gets it back.
std::string_view RatioText(const Ratio& ratio, char (&text)[48]) {
  char* end = std::to_chars(text, text + 20, ratio.numerator()).ptr;
  *end++ = '/';
  end = std::to_chars(end, text + sizeof(text), ratio.denominator()).ptr;
  return std::string_view(text, static_cast<std::size_t>(end - text));
}

// What each byte of a string becomes: 0 unchanged, 'u' the \u00XX form, else the letter after
// the backslash.
struct EscapeTable {
  char code[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) code[c] = 'u';
    code[static_cast<unsigned char>('"')] = '"';
    code[static_cast<unsigned char>('\\')] = '\\';
    code[0x08] = 'b';
    code[0x09] = 't';
    code[0x0A] = 'n';
    code[0x0C] = 'f';
    code[0x0D] = 'r';
  }
};
constexpr EscapeTable kEscapes;

// The whole text in memory, so that the host's output sees it only once nothing can fail: the
// lengths are checked as it grows. Then one byte per Write.
class TextBuffer {
 public:
  // Room for `size` more bytes at the end of the text; Commit then says where they end.
  char* Room(std::size_t size) {
    if (static_cast<std::size_t>(limit - cursor) < size) Add(size);
    return cursor;
  }
  void Commit(char* end) { cursor = end; }

  void Put(char c) {
    char* at = Room(1);
    *at = c;
    Commit(at + 1);
  }
  void Append(std::string_view part) {
    char* at = Room(part.size());
    std::memcpy(at, part.data(), part.size());
    Commit(at + part.size());
  }

  void HandTo(IByteDataOutput& out) {
    CloseLast();
    for (const Block& block : blocks) {
      for (std::size_t i = 0; i < block.used; ++i) out.Write(&block.bytes[i], 1);
    }
  }

 private:
  // Blocks of a fixed size: nothing is copied as the text grows, and freed blocks go back to
  // the heap's free lists for the next text instead of to the system.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used;
  };
  static constexpr std::size_t kBlockSize = 64 * 1024;

  void CloseLast() {
    if (!blocks.empty())
      blocks.back().used = static_cast<std::size_t>(cursor - blocks.back().bytes.get());
  }

  // Out of line, so that Room stays small enough to inline everywhere.
  [[gnu::noinline]] void Add(std::size_t size) {
    CloseLast();
    const std::size_t capacity = std::max(kBlockSize, size);
    blocks.push_back({std::unique_ptr<char[]>(new char[capacity]), 0});
    cursor = blocks.back().bytes.get();
    limit = cursor + capacity;
  }

  std::vector<Block> blocks;
  char* cursor = nullptr;  // the end of the text, in the last block
  char* limit = nullptr;   // the end of the last block
};

// The compact text of a tree, written straight from the tree.
class TextWriter {
 public:
  explicit TextWriter(TextBuffer& text) : text(text), limit(detail::JsonStringLengthLimit()) {}

  // The one-member object that wraps a tree.
  void Member(const std::string& name, const Property& value) {
    text.Put('{');
    Name(name);
    Value(value);
    text.Put('}');
  }

  // Iterative, so that a tree built by code however deep is written without exhausting the stack.
  void Value(const Property& root) {
    if (root.Type() != PropertyTypes::Array) return Scalar(root);
    struct Open {
      Property::const_iterator next, end;
      bool first;
    };
    std::vector<Open> open{{root.begin(), root.end(), true}};
    text.Put('{');
    while (!open.empty()) {
      Open& top = open.back();
      if (top.next == top.end) {
        text.Put('}');
        open.pop_back();
        continue;
      }
      const Property& child = *top.next++;
      if (!top.first) text.Put(',');
      top.first = false;
      Name(child.Name());
      if (child.Type() == PropertyTypes::Array) {
        text.Put('{');
        open.push_back({child.begin(), child.end(), true});
      } else {
        Scalar(child);
      }
    }
  }

 private:
  void Name(const std::string& name) {
    const std::string_view shown = JsonName(name);
    RequireLengthWithin(shown.size(), limit);
    String(shown);
    text.Put(':');
  }

  void Scalar(const Property& p) {
    switch (p.Type()) {
      case PropertyTypes::Empty: text.Append("null"); break;
      case PropertyTypes::Bool: text.Append(p.GetBool() ? "true" : "false"); break;
      case PropertyTypes::Double: {
        // JSON has no number for infinities and NaN; null keeps the text readable.
        const double number = p.GetDouble();
        if (!std::isfinite(number)) {
          text.Append("null");
          break;
        }
        char* at = text.Room(40);
        text.Commit(detail::PutJsonDouble(at, number));
        break;
      }
      case PropertyTypes::Int64: {
        char* at = text.Room(24);
        text.Commit(std::to_chars(at, at + 24, p.GetInt64()).ptr);
        break;
      }
      case PropertyTypes::String: {
        const std::string& value = p.GetString();
        RequireLengthWithin(value.size(), limit);
        String(value);
        break;
      }
      case PropertyTypes::Ratio: {
        char ratio_text[48];
        String(RatioText(p.GetRatio(), ratio_text));
        break;
      }
      case PropertyTypes::Array: break;  // written by Value
    }
  }

  void String(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr std::size_t kPiece = 4096;  // room for the worst case of a piece, escaped
    text.Put('"');
    const char* c = value.data();
    const char* const end = c + value.size();
    while (c != end) {
      const std::size_t piece = std::min(kPiece, static_cast<std::size_t>(end - c));
      const char* const stop = c + piece;
      char* out = text.Room(6 * piece);
      for (; c != stop; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        const char code = kEscapes.code[byte];
        if (code == 0) {
          *out++ = *c;
          continue;
        }
        *out++ = '\\';
        *out++ = code;
        if (code == 'u') {
          const char digits[4] = {'0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
          std::memcpy(out, digits, sizeof(digits));
          out += sizeof(digits);
        }
      }
      text.Commit(out);
    }
    text.Put('"');
  }

  TextBuffer& text;
  const std::size_t limit;
};

// ---- reading ----

// Whether number text beyond the range of a double lies above that range rather than below it.
bool AboveTheRange(const char* text, const char* end) {
  const char* c = text;
  if (c != end && *c == '-') ++c;
  long long magnitude = 0;  // decimal exponent of the first significant digit, before "e"
  long long leadingZeros = 0;
  bool significant = false, fraction = false;
  for (; c != end && *c != 'e' && *c != 'E'; ++c) {
    if (*c == '.') {
      fraction = true;
    } else if (!significant && *c == '0') {
      if (fraction) ++leadingZeros;
    } else if (!significant) {
      significant = true;
      magnitude = fraction ? -(leadingZeros + 1) : 0;
    } else if (!fraction) {
      ++magnitude;
    }
  }
  long long exponent = 0;
  bool negative = false;
  if (c != end) ++c;
  if (c != end && (*c == '+' || *c == '-')) negative = *c++ == '-';
  for (; c != end && exponent < 100000; ++c) exponent = exponent * 10 + (*c - '0');
  return magnitude + (negative ? -exponent : exponent) > 0;
}

// The value of one scalar event, as Load assigns it.
struct Nothing {};
struct Text {
  const char* data;
  std::size_t length;
};

void Assign(Property&, Nothing) {}
void Assign(Property& target, bool value) { target = value; }
void Assign(Property& target, double value) { target = value; }
void Assign(Property& target, long long value) { target = value; }
void Assign(Property& target, const Ratio& value) { target = value; }
void Assign(Property& target, Text value) { target = std::string(value.data, value.length); }

// A child made for a value that loads as nothing stays the empty Array that SetChild made,
// which the writer gives back as {}; a Double that is not finite is given back as null. Either
// counts as one more level of nesting, so that what the reader accepts, the writer writes as
// text that it accepts again.
template <class Value>
bool CountsAsALevel(const Value&) {
  return false;
}
bool CountsAsALevel(Nothing) { return true; }
bool CountsAsALevel(double value) { return !std::isfinite(value); }

// The first child of each name in one wide object, by open addressing. Its slots outlive the
// object, so that the next object at the same depth reuses them without allocating.
class NameIndex {
 public:
  // Forgets every entry in constant time, then takes the children that `object` has.
  void Reset(Property& object) {
    if (++generation == 0) {  // wrapped: old marks would read as current
      std::fill(slots.begin(), slots.end(), Slot());
      generation = 1;
    }
    count = 0;
    for (Property& child : object) Insert(child);
  }

  Property* Find(const std::string& name) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.generation != generation) return nullptr;
      if (slot.child->Name() == name) return slot.child;
    }
  }

  // Adds a child whose name the index does not hold yet.
  void Insert(Property& child) {
    if (2 * (count + 1) > slots.size()) Grow();
    Place(child);
    ++count;
  }

 private:
  struct Slot {
    Property* child = nullptr;
    std::uint64_t generation = 0;
  };

  static std::size_t Hash(const std::string& name) { return std::hash<std::string>()(name); }

  void Place(Property& child) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = Hash(child.Name()) & mask;
    while (slots[i].generation == generation) i = (i + 1) & mask;
    slots[i] = {&child, generation};
  }

  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(32, 2 * slots.size()));
    old.swap(slots);
    for (const Slot& slot : old) {
      if (slot.generation == generation) Place(*slot.child);
    }
  }

  std::vector<Slot> slots;  // a power of two in size, at most half full
  std::uint64_t generation = 0;
  std::size_t count = 0;
};

// Builds what a text or a document holds aside from the target, straight from the parser's
// events (or a document's), refusing nesting deeper than the limit; Merge then moves it into
// the target. A failure anywhere leaves the target as it was.
class TreeBuilder {
 public:
  typedef char Ch;

  // With `scalarRoot`, a value that is neither an object nor an array is assigned to the target
  // itself, as Load does; otherwise it is refused, as Deserialize does.
  TreeBuilder(Property& target, bool scalarRoot) : target(target), scalarRoot(scalarRoot) {}

  bool Null() { return Scalar(Nothing{}); }
  bool Bool(bool b) { return Scalar(b); }
  bool Int(int i) { return Scalar(static_cast<long long>(i)); }
  bool Uint(unsigned u) { return Scalar(static_cast<long long>(u)); }
  bool Int64(std::int64_t i) { return Scalar(static_cast<long long>(i)); }
  // Integers from 2^63 up have no Property form.
  bool Uint64(std::uint64_t u) {
    if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
      return Scalar(Nothing{});
    }
    return Scalar(static_cast<long long>(u));
  }
  bool Double(double d) { return Scalar(d); }

  // Numbers as the parser found them; their conversion here is exact (correctly rounded), and
  // integers keep the JSON library's classes: 64-bit ranges, beyond them doubles.
  bool RawNumber(const Ch* text, rapidjson::SizeType length, bool) {
    const char* const end = text + length;
    long long integer = 0;
    const std::from_chars_result asInteger = std::from_chars(text, end, integer);
    if (asInteger.ptr == end) {
      if (asInteger.ec == std::errc()) return Scalar(integer);
      unsigned long long beyond = 0;
      if (*text != '-' && std::from_chars(text, end, beyond).ec == std::errc()) {
        return Uint64(beyond);
      }
    }
    double number = 0;
    if (std::from_chars(text, end, number).ec == std::errc::result_out_of_range) {
      // As the JSON library converts it: an infinity above the range, zero below it.
      number = AboveTheRange(text, end) ? std::numeric_limits<double>::infinity() : 0.0;
      if (*text == '-') number = -number;
    }
    return Scalar(number);
  }

  bool String(const Ch* text, rapidjson::SizeType length, bool) {
    if (!IsRatioKey()) return Scalar(Text{text, length});
    Ratio ratio(0, 1);
    if (RatioFromString(std::string(text, length), ratio)) return Scalar(ratio);
    return Scalar(Nothing{});
  }

  bool Key(const Ch* text, rapidjson::SizeType length, bool) {
    // Names end at their first NUL byte.
    rapidjson::SizeType shown = 0;
    while (shown < length && text[shown] != '\0') ++shown;
    key.assign(text, shown);
    return true;
  }

  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool SawContainerRoot() const { return sawContainerRoot; }

  // Moves the members built aside into the target, with SetChild's rules: the first child of a
  // name is replaced where it stands, other names are appended.
  void Merge() {
    if (aside.Count() == 0) return;
    const bool wasEmpty = target.Count() == 0;
    std::unordered_map<std::string_view, Property*> firstByName;
    if (!wasEmpty) {
      for (Property& child : target) firstByName.emplace(child.Name(), &child);
    }
    for (Property& piece : aside) {
      const auto found = wasEmpty ? firstByName.end() : firstByName.find(piece.Name());
      if (found != firstByName.end()) {
        *found->second = std::move(piece);
      } else {
        target.AddNamed(std::move(piece));
      }
    }
  }

 private:
  // One open object or array.
  struct Frame {
    Property* node;
    std::uint64_t count;  // children made so far
    // One bit for each name an object has, by a hash of the name: most keys are new, and most
    // new keys need no comparison at all.
    std::uint64_t namesSeen;
    bool isArray;
    // Whether the index of this depth holds the object's names: once it is wide enough for a
    // linear search to cost more.
    bool indexed;
  };

  static std::uint64_t NameBit(const std::string& name) {
    std::size_t hash = name.size();
    for (char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    return std::uint64_t(1) << (hash & 63);
  }
  static constexpr std::uint64_t kIndexFrom = 16;

  bool AtTop() const { return frames.size() == 1; }
  bool IsRatioKey() const {
    if (frames.empty()) return target.Name() == detail::kFrameRateRatioKey;
    return !frames.back().isArray && key == detail::kFrameRateRatioKey;
  }

  bool Open(bool isArray) {
    if (frames.empty()) {
      sawContainerRoot = true;
      frames.push_back({&aside, 0, 0, isArray, false});
      return true;
    }
    if (frames.size() >= static_cast<std::size_t>(detail::kMaxJsonDepth)) return false;
    Property& child = ContainerChild();
    frames.push_back({&child, 0, 0, isArray, false});
    return true;
  }

  bool Close() {
    frames.pop_back();
    return true;
  }

  template <class Value>
  bool Scalar(const Value& value) {
    if (frames.empty()) {
      if (!scalarRoot) return false;
      Assign(target, value);
      return true;
    }
    if (CountsAsALevel(value) && frames.size() >= static_cast<std::size_t>(detail::kMaxJsonDepth)) {
      return false;
    }
    Property* existing = nullptr;
    Frame& frame = frames.back();
    const std::string& name = NameOfNext(frame, existing);
    if (existing != nullptr) {
      existing->SetArrayType();
      Assign(*existing, value);
    } else {
      Added(frame, Create(*frame.node, name, value));
    }
    return true;
  }

  // The child that the next container goes into: a fresh or freshly reset empty Array.
  Property& ContainerChild() {
    Property* existing = nullptr;
    Frame& frame = frames.back();
    const std::string& name = NameOfNext(frame, existing);
    if (existing != nullptr) {
      existing->SetArrayType();
      return *existing;
    }
    return Added(frame, frame.node->AddNamed(Property(name)));
  }

  static Property& Create(Property& parent, const std::string& name, Nothing) {
    return parent.AddNamed(Property(name));
  }
  // Made in place from a reused buffer: one allocation for the text, none for a temporary.
  Property& Create(Property& parent, const std::string& name, Text value) {
    scratch.assign(value.data, value.length);
    return parent.CreateChildT(name, scratch);
  }
  template <class Value>
  static Property& Create(Property& parent, const std::string& name, const Value& value) {
    return parent.CreateChildT(name, value);
  }

  Property& Added(Frame& frame, Property& child) {
    ++frame.count;
    if (frame.indexed) {
      IndexOf(frame).Insert(child);
    } else if (!frame.isArray || AtTop()) {
      frame.namesSeen |= NameBit(child.Name());
    }
    return child;
  }

  NameIndex& IndexOf(const Frame& frame) {
    const std::size_t depth = static_cast<std::size_t>(&frame - frames.data());
    if (indexes.size() <= depth) indexes.resize(depth + 1);
    return indexes[depth];
  }

  // The name of the next child of `frame`; `existing` is set when SetChild would reuse a child
  // of that name (only objects, and the target's own arrays, can have one).
  const std::string& NameOfNext(Frame& frame, Property*& existing) {
    if (frame.isArray) {
      if (!AtTop()) {
        // A fresh array has the children "0" to count - 1 and no other.
        return CountName(frame.count);
      }
      // The target's own count decides the names: an existing name is reset and reused.
      if (target.Type() != PropertyTypes::Array) target.Count();  // reports the misuse
      const std::string& name = CountName(target.Count() + addedToTarget);
      if (!TargetHas(name)) {
        ++addedToTarget;
        return name;
      }
      existing = FindChild(frame, name);
      return name;
    }
    if (AtTop() && target.Type() != PropertyTypes::Array) target.SetChild(key);  // reports it
    if (key.empty()) frame.node->SetChild(key);  // reports the empty name
    existing = FindChild(frame, key);
    return key;
  }

  const std::string& CountName(std::uint64_t count) {
    char digits[24];
    countName.assign(digits, std::to_chars(digits, digits + sizeof(digits), count).ptr);
    return countName;
  }

  bool TargetHas(const std::string& name) {
    if (target.Count() == 0) return false;
    if (!targetNames) {
      targetNames.reset(new std::unordered_set<std::string_view>);
      for (const Property& child : target) targetNames->insert(child.Name());
    }
    return targetNames->count(name) != 0;
  }

  // The first child of `frame` named `name`, or null.
  Property* FindChild(Frame& frame, const std::string& name) {
    if (!frame.indexed) {
      if (frame.count < kIndexFrom) {
        if ((frame.namesSeen & NameBit(name)) == 0) return nullptr;
        for (Property& child : *frame.node) {
          if (child.Name() == name) return &child;
        }
        return nullptr;
      }
      IndexOf(frame).Reset(*frame.node);
      frame.indexed = true;
    }
    return IndexOf(frame).Find(name);
  }

  Property& target;
  const bool scalarRoot;
  bool sawContainerRoot = false;
  Property aside;
  std::vector<Frame> frames;
  std::vector<NameIndex> indexes;  // one for each depth, kept from one object to the next
  std::string key;
  std::string countName;
  std::string scratch;
  // Children that merging will add to the target, and the target's names, for its own arrays.
  std::uint64_t addedToTarget = 0;
  std::unique_ptr<std::unordered_set<std::string_view>> targetNames;
};

}  // namespace

void Save(const Property& tree, JsonValue& value, JsonAllocator& allocator) {
  const std::size_t limit = detail::JsonStringLengthLimit();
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
      RequireLengthWithin(text.size(), limit);
      value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
      break;
    }
    case PropertyTypes::Ratio: {
      char text[48];
      const std::string_view ratio = RatioText(tree.GetRatio(), text);
      value.SetString(ratio.data(), static_cast<rapidjson::SizeType>(ratio.size()), allocator);
      break;
    }
    case PropertyTypes::Array:
      value.SetObject();
      // Iteration gives the children in index order without a walk from the front for each.
      for (const Property& child : tree) {
        const std::string_view shown = JsonName(child.Name());
        RequireLengthWithin(shown.size(), limit);
        JsonValue childValue;
        Save(child, childValue, allocator);
        JsonValue name(shown.data(), static_cast<rapidjson::SizeType>(shown.size()), allocator);
        value.AddMember(name, childValue, allocator);
      }
      break;
  }
}

void Serialize(const Property& tree, boost::intrusive_ptr<IDataOutput> out, bool wrap) {
  if (!out) {
    ZELVAN_THROW_EXCEPTION(
        AppendCallStackToWhat(std::invalid_argument("Serialize: out is a null stream")));
  }
  TextBuffer text;
  TextWriter writer(text);
  if (wrap) {
    writer.Member(tree.Name(), tree);
  } else {
    writer.Value(tree);
  }
  text.HandTo(*out);
}

void Load(Property& target, JsonValue& value) {
  TreeBuilder builder(target, true);
  if (!value.Accept(builder)) ZELVAN_THROW_PARSE_ERROR("Parse error");
  builder.Merge();
}

void Deserialize(Property& target, boost::intrusive_ptr<IDataInput> in, bool unwrap) {
  if (!in) {
    ZELVAN_THROW_EXCEPTION(
        AppendCallStackToWhat(std::invalid_argument("Deserialize: in is a null stream")));
  }
  const std::uint64_t size = in->GetSize();
  // n bytes and a zero after them: the text ends at the first zero byte, also after a short read.
  std::string text(size, '\0');
  static_cast<IByteDataInput&>(*in).Read(&text[0], size);
  text[size] = '\0';

  {
    TreeBuilder builder(target, false);
    // In place: strings are decoded inside the text, numbers are converted by the builder.
    rapidjson::InsituStringStream stream(&text[0]);
    rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>> reader;
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<kFlags>(stream, builder).IsError()) ZELVAN_THROW_PARSE_ERROR("Parse error");
    if (!builder.SawContainerRoot()) ZELVAN_THROW_PARSE_ERROR("Root object has unsupported type");
    std::string().swap(text);
    builder.Merge();
  }

  if (unwrap) {
    // Moving the first child out gives what a copy of it would give, without copying the tree.
    Property first(std::move(target[0ULL]));
    target = std::move(first);
  }
}

}  // namespace PropertySerializer
}  // namespace Core
}  // namespace Zelvan
