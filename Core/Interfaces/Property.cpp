/*
 * Stores a tree of named nodes, each an Array with an ordered child list, a scalar held in a
 * boost::any, or Empty. The type field decides which applies: child methods throw unless it is
 * Array and the getters check it too, so assignments replace type, value and children together.
 * Children enter through AddWithName or SetChild, which refuse empty names, and are found by a
 * linear search or by position. Path lookups repeat operator[] for each name, merging goes through
 * SetChild, and comparison pairs up children before comparing them. No method here takes a lock.
 */
#include "Core/Interfaces/Property.h"

#include <algorithm>
#include <boost/tokenizer.hpp>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Core/Interfaces/detail/PropertyErrorInfo.h"
#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {
namespace Core {

namespace {

// Linear search in insertion order. AddNamed lets two children share a name, and then the earlier
// one is found. The decltype return lets one body serve const and mutable lists.
template <class List>
auto FindByName(List& children, const std::string& name) -> decltype(children.begin()) {
  return std::find_if(children.begin(), children.end(),
                      [&name](const Property& child) { return child.Name() == name; });
}

// Walks the list link by link, so the cost grows with the index. The caller must have checked the
// index against the size.
template <class List>
auto AtIndex(List& children, unsigned long long index) -> decltype(children.begin()) {
  auto it = children.begin();
  std::advance(it, static_cast<typename List::difference_type>(index));
  return it;
}

// Iterative, so that a deep tree cannot exhaust the stack.
bool SubtreeHolds(const Property& root, const Property* node) {
  // Nodes are matched by address, not by content, and the root itself counts as held. A miss
  // visits the whole subtree.
  std::vector<const Property*> pending{&root};
  while (!pending.empty()) {
    const Property* current = pending.back();
    pending.pop_back();
    if (current == node) return true;
    // Scalars and Empty nodes must be skipped, because begin() throws on them.
    if (current->Type() != PropertyTypes::Array) continue;
    for (const Property& child : *current) pending.push_back(&child);
  }
  return false;
}

// Merges Array into Array by name and lets any other child replace its namesake or be appended.
// Target {a:{x:1}, b:2} with source {a:{y:3}, b:5} becomes {a:{x:1, y:3}, b:5}. The source must
// not overlap the target; CopyChildrenFrom sees to that. It recurses once per level of nesting.
void MergeChildren(Property& target, const Property& source) {
  const Property::const_iterator end = source.end();
  for (Property::const_iterator it = source.begin(); it != end; ++it) {
    const Property& child = *it;
    if (child.Type() == PropertyTypes::Array && target.ChildExists(child.Name())) {
      MergeChildren(target[child.Name()], child);
    } else {
      target.SetChild(child.Name(), child);
    }
  }
}

}  // namespace

// A macro rather than a function, so that the function, file and line in the exception are those
// of the method that was called. The do-while makes it a single statement.
#define ZELVAN_REQUIRE_ARRAY(methodName)                                                  \
  do {                                                                                    \
    if (type != PropertyTypes::Array) {                                                   \
      ThrowMethodIsNotApplicable(methodName, BOOST_CURRENT_FUNCTION, __FILE__, __LINE__); \
    }                                                                                     \
  } while (false)

// Throws std::invalid_argument, not a property exception. Where this stands before the array
// check, an empty name on a scalar is reported as the bad name.
#define ZELVAN_REQUIRE_NAME(text, message)                                           \
  do {                                                                               \
    if ((text).empty()) {                                                            \
      ZELVAN_THROW_EXCEPTION(AppendCallStackToWhat(std::invalid_argument(message))); \
    }                                                                                \
  } while (false)

const std::string Property::SEPARATOR = "/";
const double Property::DEFAULT_DOUBLE_EPS = 1e-05;

// ---- value model ----

Property::Property(const std::string& name) : name(name), type(PropertyTypes::Array) {}
Property::Property(const std::string& name, const std::string& value)
    : name(name), type(PropertyTypes::String), value(value) {}
Property::Property(const std::string& name, std::string&& value)
    : name(name), type(PropertyTypes::String), value(std::move(value)) {}
// Without an overload for const char*, a string literal would pick the bool one, since pointer to
// bool is a built-in conversion and beats the one to std::string. The pointer must not be null.
// The same holds for assignment and SetChild.
Property::Property(const std::string& name, const char* value)
    : name(name), type(PropertyTypes::String), value(std::string(value)) {}
Property::Property(const std::string& name, const boost::rational<long long>& value)
    : name(name), type(PropertyTypes::Ratio), value(value) {}
// Int and long are widened before storing because any_cast wants the exact stored type, and
// GetInt64 asks for long long.
Property::Property(const std::string& name, int value)
    : name(name), type(PropertyTypes::Int64), value(static_cast<long long>(value)) {}
Property::Property(const std::string& name, long value)
    : name(name), type(PropertyTypes::Int64), value(static_cast<long long>(value)) {}
Property::Property(const std::string& name, long long value)
    : name(name), type(PropertyTypes::Int64), value(value) {}
Property::Property(const std::string& name, double value)
    : name(name), type(PropertyTypes::Double), value(value) {}
Property::Property(const std::string& name, bool value)
    : name(name), type(PropertyTypes::Bool), value(value) {}

// Starts as Empty, then CopyDataFrom fills in the rest. Copying a scalar whose value was moved
// away throws bad_any_cast.
Property::Property(const Property& other) : name(other.name), type(PropertyTypes::Empty) {
  CopyDataFrom(other);
}

// The source keeps its type. A moved-from Array is thus an unnamed empty Array that can be filled
// again, while a moved-from scalar has no value and its getter throws bad_any_cast until it is
// assigned.
Property::Property(Property&& other)
    : name(std::move(other.name)),
      type(other.type),
      value(std::move(other.value)),
      children(std::move(other.children)) {
  // Moved-from standard members are only "valid"; the source is promised to be bare.
  other.name.clear();
  other.value = boost::any();
  other.children.clear();
}

// Each node's children are unlinked onto one list, and every node is destroyed from its front
// without children of its own: a tree of any depth costs no stack per level and no allocation.
// A node's children go right behind it, so nodes go in the order they were built in.
Property::~Property() {
  // Every node popped below ends here, having lost its children first, which is what keeps
  // destruction from recursing.
  if (children.empty()) return;
  Children pending;
  pending.splice(pending.end(), children);
  while (!pending.empty()) {
    const iterator first = pending.begin();
    // With a holding a1 and a2, and b beside it, the list goes from a, b to a, a1, a2, b before a
    // is popped.
    pending.splice(std::next(first), first->children);
    pending.pop_front();
  }
}

// Exchanges everything, the name included, so the source leaves with the old content. A child
// assigned from a Property therefore takes that property's name; SetChild and the scalar
// assignments keep the child's own.
Property& Property::operator=(Property&& other) {
  Swap(other);
  return *this;
}

// Copying first means a copy that throws leaves this property unchanged, and lets the source be
// one of its own descendants.
Property& Property::operator=(const Property& other) {
  Property copy(other);
  Swap(copy);
  return *this;
}

namespace {
// The new value is built before the old children go, so it may come from one of them.
void AssignScalar(PropertyTypes& type, boost::any& value, Property::Children& children,
                  PropertyTypes newType, boost::any newValue) {
  type = newType;
  children.clear();
  value.swap(newValue);
}
}  // namespace

void Property::operator=(const std::string& v) {
  AssignScalar(type, value, children, PropertyTypes::String, boost::any(v));
}
void Property::operator=(const char* v) {
  AssignScalar(type, value, children, PropertyTypes::String, boost::any(std::string(v)));
}
void Property::operator=(const boost::rational<long long>& v) {
  AssignScalar(type, value, children, PropertyTypes::Ratio, boost::any(v));
}
void Property::operator=(int v) {
  AssignScalar(type, value, children, PropertyTypes::Int64, boost::any(static_cast<long long>(v)));
}
void Property::operator=(long v) {
  AssignScalar(type, value, children, PropertyTypes::Int64, boost::any(static_cast<long long>(v)));
}
void Property::operator=(long long v) {
  AssignScalar(type, value, children, PropertyTypes::Int64, boost::any(v));
}
void Property::operator=(double v) {
  AssignScalar(type, value, children, PropertyTypes::Double, boost::any(v));
}
void Property::operator=(bool v) {
  AssignScalar(type, value, children, PropertyTypes::Bool, boost::any(v));
}

// Takes over type, value and children but not the name, which SetChild relies on to replace a
// child in place. If reading the source throws, this property is unchanged.
void Property::CopyDataFrom(const Property& other) {
  if (&other == this) return;
  // Read everything first: `other` may live inside the children about to be released.
  const PropertyTypes otherType = other.type;
  boost::any newValue;
  Children newChildren;
  switch (otherType) {
    // Going through the getters makes a scalar without a value throw here instead of being copied
    // as a typed node with nothing in it.
    case PropertyTypes::Bool: newValue = other.GetBool(); break;
    case PropertyTypes::Double: newValue = other.GetDouble(); break;
    case PropertyTypes::Int64: newValue = other.GetInt64(); break;
    case PropertyTypes::String: newValue = other.GetString(); break;
    case PropertyTypes::Ratio: newValue = other.GetRatio(); break;
    // A deep copy: each child runs the copy constructor, which comes back to this method, so stack
    // use grows with the depth.
    case PropertyTypes::Array: newChildren = other.children; break;
    case PropertyTypes::Empty: break;
  }
  type = otherType;
  // The swap keeps the old children alive in the local until the method returns, so a source among
  // them stays valid up to that point.
  children.swap(newChildren);
  value.swap(newValue);
}

void Property::Swap(Property& other) {
  if (&other == this) return;
  name.swap(other.name);
  std::swap(type, other.type);
  value.swap(other.value);
  children.swap(other.children);
}

void swap(Property& a, Property& b) { a.Swap(b); }

// The name stays, so a parent still finds the node. It now rejects child methods until
// SetArrayType or an assignment gives it a type.
void Property::Empty() {
  children.clear();
  value = boost::any();
  type = PropertyTypes::Empty;
}

void Property::SetArrayType() {
  children.clear();
  value = boost::any();
  type = PropertyTypes::Array;
}

// A childless Array counts as empty only when it has no name; a named one is taken as content.
bool Property::IsEmpty() const {
  return type == PropertyTypes::Empty ||
         (type == PropertyTypes::Array && name.empty() && children.empty());
}

const std::string& Property::Name() const { return name; }
PropertyTypes Property::Type() const { return type; }

// The match is exact and nothing is converted: GetDouble on an Int64 property throws even though
// the number would fit.
#define ZELVAN_REQUIRE_TYPE(requested)                                                  \
  do {                                                                                  \
    if (type != (requested)) {                                                          \
      ZELVAN_THROW_EXCEPTION(AttachCallStack(WrongTypeIsRequested()                     \
                                             << detail::PropertyNameInfo(name)          \
                                             << detail::PropertyTypeInfo(type)          \
                                             << detail::RequestedTypeInfo(requested))); \
    }                                                                                   \
  } while (false)

bool Property::GetBool() const {
  ZELVAN_REQUIRE_TYPE(PropertyTypes::Bool);
  return boost::any_cast<bool>(value);
}

double Property::GetDouble() const {
  ZELVAN_REQUIRE_TYPE(PropertyTypes::Double);
  return boost::any_cast<double>(value);
}

long long Property::GetInt64() const {
  ZELVAN_REQUIRE_TYPE(PropertyTypes::Int64);
  return boost::any_cast<long long>(value);
}

// The reference points into the stored value, so it ends when the property is assigned, emptied or
// destroyed.
const std::string& Property::GetString() const {
  ZELVAN_REQUIRE_TYPE(PropertyTypes::String);
  return boost::any_cast<const std::string&>(value);
}

// A String that parses as a ratio is accepted as well. One that does not falls through to the type
// check, which throws because the type is still String.
boost::rational<long long> Property::GetRatio() const {
  if (type == PropertyTypes::String) {
    boost::rational<long long> ratio(0, 1);
    if (RatioFromString(GetString(), ratio)) return ratio;
  }
  ZELVAN_REQUIRE_TYPE(PropertyTypes::Ratio);
  return boost::any_cast<boost::rational<long long>>(value);
}

template <>
unsigned char GetValue<unsigned char>(const Property& p) {
  // No range check: the value is cut to its low 8 bits, so 300 comes back as 44.
  return static_cast<unsigned char>(p.GetInt64());
}
template <>
int GetValue<int>(const Property& p) {
  // Keeps the low 32 bits by way of unsigned, so a stored 4294967295 reads back as -1.
  return static_cast<int>(static_cast<unsigned int>(p.GetInt64()));
}
template <>
unsigned int GetValue<unsigned int>(const Property& p) {
  return static_cast<unsigned int>(p.GetInt64());
}
template <>
long long GetValue<long long>(const Property& p) {
  return p.GetInt64();
}
template <>
double GetValue<double>(const Property& p) {
  return p.GetDouble();
}
template <>
bool GetValue<bool>(const Property& p) {
  return p.GetBool();
}
template <>
std::string GetValue<std::string>(const Property& p) {
  return p.GetString();
}
template <>
boost::rational<long long> GetValue<boost::rational<long long>>(const Property& p) {
  return p.GetRatio();
}

// ---- children ----

void Property::ThrowMethodIsNotApplicable(const char* methodName, const char* function,
                                          const char* file, int line) const {
  detail::ThrowWithLocation(
      AttachCallStack(MethodIsNotApplicable()
                      << detail::PropertyNameInfo(name) << detail::PropertyTypeInfo(type)
                      << detail::MethodNameInfo(methodName)),
      function, file, line);
}

// Appends without looking for a namesake. The value is taken by value, so it is already separate
// from this tree when the list changes. List nodes do not move, so the returned reference survives
// later additions.
Property& Property::AddWithName(const std::string& childName, Property childValue) {
  ZELVAN_REQUIRE_NAME(childName, "name is empty");
  childValue.name = childName;
  children.push_back(std::move(childValue));
  return children.back();
}

// The child's own name is discarded for its position in decimal: the first added is "0", the third
// "2". Use AddNamed to keep the name.
Property& Property::Add(const Property& v) {
  ZELVAN_REQUIRE_ARRAY("Add");
  Property copy(v);
  return AddWithName(std::to_string(Count()), std::move(copy));
}

Property& Property::Add(Property&& v) {
  ZELVAN_REQUIRE_ARRAY("Add");
  // Moving out first settles the order: if v is this very tree, its children have left before
  // Count is read, so the name is "0".
  Property moved(std::move(v));
  return AddWithName(std::to_string(Count()), std::move(moved));
}

Property& Property::AddNamed(const Property& v) {
  ZELVAN_REQUIRE_NAME(v.name, "value.Name() is empty");
  ZELVAN_REQUIRE_ARRAY("Add");
  return AddWithName(v.name, v);
}

Property& Property::AddNamed(Property&& v) {
  ZELVAN_REQUIRE_NAME(v.name, "value.Name() is empty");
  ZELVAN_REQUIRE_ARRAY("Add");
  // The name must be copied, since moving v into the parameter clears v.name before AddWithName
  // uses it.
  const std::string childName = v.name;
  return AddWithName(childName, std::move(v));
}

Property& Property::SetChild(const std::string& childName) {
  ZELVAN_REQUIRE_NAME(childName, "name is empty");
  ZELVAN_REQUIRE_ARRAY("SetChild");
  iterator found = FindChild(childName);
  if (found == children.end()) {
    children.emplace_back(childName);
    return children.back();
  }
  // An existing child keeps its name and place in the list but loses its value and children, so
  // the caller gets an empty Array either way.
  found->SetArrayType();
  return *found;
}

Property& Property::SetChild(const std::string& childName, const Property& v) {
  ZELVAN_REQUIRE_NAME(childName, "name is empty");
  ZELVAN_REQUIRE_ARRAY("SetChild");
  iterator found = FindChild(childName);
  // A new child goes to the end; an existing one is overwritten in place, and v may lie inside it
  // because CopyDataFrom reads before it releases.
  if (found == children.end()) return AddWithName(childName, v);
  found->CopyDataFrom(v);
  return *found;
}

Property& Property::SetChild(const std::string& childName, const std::string& v) {
  return SetChildT(childName, v);
}
Property& Property::SetChild(const std::string& childName, const char* v) {
  return SetChildT(childName, std::string(v));
}
Property& Property::SetChild(const std::string& childName, const boost::rational<long long>& v) {
  return SetChildT(childName, v);
}
Property& Property::SetChild(const std::string& childName, int v) {
  return SetChildT(childName, static_cast<long long>(v));
}
Property& Property::SetChild(const std::string& childName, long v) {
  return SetChildT(childName, static_cast<long long>(v));
}
Property& Property::SetChild(const std::string& childName, long long v) {
  return SetChildT(childName, v);
}
Property& Property::SetChild(const std::string& childName, double v) {
  return SetChildT(childName, v);
}
Property& Property::SetChild(const std::string& childName, bool v) {
  return SetChildT(childName, v);
}

Property::iterator Property::FindChild(const std::string& childName) {
  return FindByName(children, childName);
}

Property::const_iterator Property::FindChild(const std::string& childName) const {
  return FindByName(children, childName);
}

Property::iterator Property::GetItemIterator(unsigned long long index) {
  const const_iterator found = static_cast<const Property&>(*this).GetItemIterator(index);
  // Erasing an empty range removes nothing.
  return children.erase(found, found);  // the same position as a mutable iterator
}

Property::const_iterator Property::GetItemIterator(unsigned long long index) const {
  // Valid indexes run from 0 to size - 1, so end() is never returned. A negative argument converts
  // to a huge unsigned number and is refused here. Properties that are not Arrays have no children
  // and fail for any index.
  if (index >= children.size()) {
    ZELVAN_THROW_EXCEPTION(AttachCallStack(IndexIsOutOfBound()
                                           << detail::PropertyNameInfo(name)
                                           << detail::ChildCountInfo(children.size())
                                           << detail::ChildIndexInfo(index)));
  }
  return AtIndex(children, index);
}

// A missing name throws; unlike std::map, the lookup does not create an entry.
const Property& Property::operator[](const std::string& childName) const {
  ZELVAN_REQUIRE_ARRAY("operator[]");
  const const_iterator found = FindChild(childName);
  if (found == children.end()) {
    ZELVAN_THROW_EXCEPTION(AttachCallStack(ChildNameIsNotFound()
                                           << detail::PropertyNameInfo(name)
                                           << detail::ChildNameInfo(childName)));
  }
  return *found;
}

Property& Property::operator[](const std::string& childName) {
  // Sharing the const lookup keeps one set of checks. The object itself is not const here, so the
  // cast is allowed.
  return const_cast<Property&>(static_cast<const Property&>(*this)[childName]);
}

// The list is walked for each call, so a loop over indexes takes quadratic time; iterate with
// begin() and end() instead.
const Property& Property::operator[](unsigned long long index) const {
  ZELVAN_REQUIRE_ARRAY("operator[]");
  return *GetItemIterator(index);
}

Property& Property::operator[](unsigned long long index) {
  return const_cast<Property&>(static_cast<const Property&>(*this)[index]);
}

void Property::RemoveChild(const std::string& childName) {
  ZELVAN_REQUIRE_ARRAY("RemoveChild");
  const iterator found = FindChild(childName);
  if (found == children.end()) {
    ZELVAN_THROW_EXCEPTION(AttachCallStack(ChildNameIsNotFound()
                                           << detail::PropertyNameInfo(name)
                                           << detail::ChildNameInfo(childName)));
  }
  // Only the first child of that name goes. References to it and below end here, those to its
  // siblings stay valid.
  children.erase(found);
}

void Property::RemoveChild(unsigned long long index) {
  ZELVAN_REQUIRE_ARRAY("RemoveChild");
  children.erase(GetItemIterator(index));
}

void Property::RemoveAll() {
  ZELVAN_REQUIRE_ARRAY("RemoveAll");
  children.clear();
}

// Throws on scalars and on Empty rather than returning 0, so check Type() first when it is
// unknown.
unsigned long long Property::Count() const {
  ZELVAN_REQUIRE_ARRAY("Count");
  return children.size();
}

bool Property::ChildExists(const std::string& childName) const {
  ZELVAN_REQUIRE_ARRAY("ChildExists");
  return FindChild(childName) != children.end();
}

// The type check makes a range-for over a property that is not an Array throw instead of running
// zero times.
Property::iterator Property::begin() {
  ZELVAN_REQUIRE_ARRAY("begin");
  return children.begin();
}
Property::iterator Property::end() {
  ZELVAN_REQUIRE_ARRAY("end");
  return children.end();
}
Property::const_iterator Property::begin() const {
  ZELVAN_REQUIRE_ARRAY("begin");
  return children.begin();
}
Property::const_iterator Property::end() const {
  ZELVAN_REQUIRE_ARRAY("end");
  return children.end();
}
Property::reverse_iterator Property::rbegin() {
  ZELVAN_REQUIRE_ARRAY("rbegin");
  return children.rbegin();
}
Property::reverse_iterator Property::rend() {
  ZELVAN_REQUIRE_ARRAY("rend");
  return children.rend();
}
Property::const_reverse_iterator Property::rbegin() const {
  ZELVAN_REQUIRE_ARRAY("rbegin");
  return children.rbegin();
}
Property::const_reverse_iterator Property::rend() const {
  ZELVAN_REQUIRE_ARRAY("rend");
  return children.rend();
}

// ---- paths and merging ----

namespace {
using PathTokens = boost::tokenizer<boost::char_separator<char>>;

// Empty names are dropped, so "/a//b/" is read as a, then b, and a path of separators alone leads
// to the starting property itself.
boost::char_separator<char> PathSeparator() {
  return boost::char_separator<char>(Property::SEPARATOR.c_str(), "", boost::drop_empty_tokens);
}
}  // namespace

// Numbers in a path are names, not positions: "a/0" looks for a child called "0". The walk throws
// at the first missing name, and also when names remain but the node reached is not an Array.
const Property& Property::ChildByPath(const std::string& path) const {
  const Property* current = this;
  for (const std::string& token : PathTokens(path, PathSeparator())) current = &(*current)[token];
  return *current;
}

Property& Property::ChildByPath(const std::string& path) {
  return const_cast<Property&>(static_cast<const Property&>(*this).ChildByPath(path));
}

bool Property::ChildExistsByPath(const std::string& path) const {
  const Property* current = this;
  for (const std::string& token : PathTokens(path, PathSeparator())) {
    // Only a missing name gives false. If the path runs on below a scalar, ChildExists throws.
    if (!current->ChildExists(token)) return false;
    current = &(*current)[token];
  }
  return true;
}

void Property::CopyChildrenFrom(const Property& source) {
  // Throws unless the source is an Array. An empty Array source returns on the next line, before
  // the type of this property matters.
  const const_iterator sourceBegin = source.begin();
  if (sourceBegin == source.end()) return;
  // The merge reads `source` while it changes this tree: when the two overlap, read a copy.
  if (SubtreeHolds(*this, &source) || SubtreeHolds(source, this)) {
    const Property copy(source);
    MergeChildren(*this, copy);
  } else {
    MergeChildren(*this, source);
  }
}

// ---- comparison ----

void Property::DifferentTypeError(PropertyTypes otherType) const {
  ZELVAN_THROW_EXCEPTION(AttachCallStack(ComparedPropertiesHaveDifferentTypes()
                                         << detail::PropertyNameInfo(name)
                                         << detail::PropertyTypeInfo(type)
                                         << detail::OtherTypeInfo(otherType)));
}

namespace {
// The pointers refer to the array's own children, so the view holds only while that array is
// unchanged.
std::vector<const Property*> SortedByName(const Property& array) {
  std::vector<const Property*> sorted;
  sorted.reserve(array.Count());
  for (const Property& child : array) sorted.push_back(&child);
  std::sort(sorted.begin(), sorted.end(),
            [](const Property* a, const Property* b) { return a->Name() < b->Name(); });
  return sorted;
}

// Lists of equal length whose names already stand in the same order pair up as sorting both
// would pair them, so they need no sort.
bool SameNamesInOrder(const Property& a, const Property& b) {
  // The lists must have equal counts, which ArraysEqual checks first, or this iterator could run
  // past the end.
  Property::const_iterator j = b.begin();
  for (const Property& child : a) {
    if (child.Name() != j->Name()) return false;
    ++j;
  }
  return true;
}

// Declared ahead because ArraysEqual and ChildrenEqual call each other.
bool ArraysEqual(const Property& a, const Property& b);

// A property error between two children makes them unequal instead of reaching the caller.
bool ChildrenEqual(const Property& a, const Property& b) {
  // An Int64 1 against a Double 1.0 throws at the top level but is simply unequal here, and so are
  // two Empty children. A bad_any_cast is not a property error and passes through.
  try {
    if (a.Type() == PropertyTypes::Array && b.Type() == PropertyTypes::Array) {
      return ArraysEqual(a, b);
    }
    return a == b;
  } catch (const PropertyException&) {
    return false;
  }
}

// Two Arrays compared below the top, whose values the top has read or will read.
bool ArraysEqual(const Property& a, const Property& b) {
  // Cheap tests first: a different count or name settles the answer without visiting the children.
  if (a.Count() != b.Count() || a.Name() != b.Name()) return false;
  if (SameNamesInOrder(a, b)) {
    Property::const_iterator theirs = b.begin();
    for (const Property& mine : a) {
      if (!ChildrenEqual(mine, *theirs++)) return false;
    }
    return true;
  }
  // Ordered views instead of sorted deep copies: the same pairs, without copying subtrees.
  const std::vector<const Property*> mine = SortedByName(a);
  const std::vector<const Property*> theirs = SortedByName(b);
  for (size_t i = 0; i < mine.size(); ++i) {
    if (!ChildrenEqual(*mine[i], *theirs[i])) return false;
  }
  return true;
}

void ReadValue(const Property& p) {
  switch (p.Type()) {
    case PropertyTypes::Bool: (void)p.GetBool(); break;
    case PropertyTypes::Double: (void)p.GetDouble(); break;
    case PropertyTypes::Int64: (void)p.GetInt64(); break;
    case PropertyTypes::String: (void)p.GetString(); break;
    case PropertyTypes::Ratio: (void)p.GetRatio(); break;
    case PropertyTypes::Empty:
    case PropertyTypes::Array: break;
  }
}

// Reads every value below `array` as a deep copy of its children does, so that a moved-from
// scalar throws the same bad_any_cast. Iterative: the tree may be deep.
void ReadValuesBelow(const Property& array) {
  // Holds the Arrays whose children are still to be read. Childless ones are never queued.
  std::vector<const Property*> pending;
  const Property* current = &array;
  for (;;) {
    for (const Property& child : *current) {
      ReadValue(child);
      if (child.Type() == PropertyTypes::Array && child.Count() > 0) pending.push_back(&child);
    }
    if (pending.empty()) return;
    current = pending.back();
    pending.pop_back();
  }
}
}  // namespace

// Different types throw instead of comparing unequal. Scalars compare by value alone, whatever
// their names; the property's own name matters only for Arrays.
bool Property::operator==(const Property& other) const {
  if (other.type != type) DifferentTypeError(other.type);
  switch (type) {
    case PropertyTypes::Empty:
      // This throws, so two Empty properties have no answer and control does not reach the next
      // case.
      ThrowMethodIsNotApplicable("operator==", BOOST_CURRENT_FUNCTION, __FILE__, __LINE__);
    case PropertyTypes::Bool: return GetBool() == other.GetBool();
    case PropertyTypes::Double: return IsEqual(other, DEFAULT_DOUBLE_EPS);
    case PropertyTypes::Int64: return GetInt64() == other.GetInt64();
    case PropertyTypes::String: return GetString() == other.GetString();
    case PropertyTypes::Ratio: {
      const boost::rational<long long> mine = GetRatio();
      const boost::rational<long long> theirs = other.GetRatio();
      // boost::rational keeps its values in lowest terms, so 2/4 and 1/2 have the same parts.
      return mine.numerator() == theirs.numerator() && mine.denominator() == theirs.denominator();
    }
    case PropertyTypes::Array: break;
  }
  if (children.size() != other.children.size() || name != other.name) return false;
  // Once counts and names match, the answer is that of comparing deep copies of both child
  // lists, whose making reads every value below: a moved-from scalar anywhere there throws
  // bad_any_cast. An equal answer has read every value; an unequal one may have stopped early,
  // so the rest are read then.
  const bool equal = ArraysEqual(*this, other);
  if (!equal) {
    ReadValuesBelow(*this);
    ReadValuesBelow(other);
  }
  return equal;
}

bool Property::operator!=(const Property& other) const { return !(*this == other); }

// The tolerance applies only when this property is itself a Double; doubles inside an Array are
// compared with the default one. If the other side is not a Double, its getter throws.
bool Property::IsEqual(const Property& other, double eps) const {
  if (type != PropertyTypes::Double) return *this == other;
  // The strict comparison means an eps of 0 makes no two values equal, and NaN equals nothing,
  // itself included.
  return eps > std::fabs(GetDouble() - other.GetDouble());
}

bool Property::IsEqual(double v, double eps) const {
  // Reports a comparison of different types, where GetDouble alone would report a wrong type
  // requested.
  if (type != PropertyTypes::Double) DifferentTypeError(PropertyTypes::Double);
  return eps > std::fabs(GetDouble() - v);
}

}  // namespace Core
}  // namespace Zelvan
