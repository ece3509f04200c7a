#pragma once

// The Property tree: a named, typed value or a list of named children, with paths, merging,
// comparison, printing and the text form of ratios. Implemented in Property.cpp, except the
// printing (PropertyPrinting.cpp) and StringFromRatio, RatioFromString and
// RatioFromDoubleApprox (RatioText.cpp).

#include <boost/any.hpp>
#include <boost/current_function.hpp>
#include <boost/rational.hpp>
#include <iosfwd>
#include <iterator>
#include <list>
#include <string>
#include <type_traits>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/PropertyTypes.h"

namespace Zelvan {
namespace detail {
template <class T>
struct IsPropertyScalar
    : std::integral_constant<
          bool, std::is_same<T, double>::value || std::is_same<T, std::string>::value ||
                    std::is_same<T, boost::rational<long long>>::value ||
                    std::is_same<T, long long>::value || std::is_same<T, bool>::value> {};
}  // namespace detail

namespace Core {

/// A named, typed value: nothing, one scalar, or an ordered list of named children (an Array).
class ZELVAN_API Property {
 public:
  using Children = std::list<Property>;
  using iterator = Children::iterator;
  using const_iterator = Children::const_iterator;
  using reverse_iterator = Children::reverse_iterator;
  using const_reverse_iterator = Children::const_reverse_iterator;

  /// Separator of the child names in a path.
  static const std::string SEPARATOR;

  /// An Array without children.
  explicit Property(const std::string& name = std::string());
  Property(const std::string& name, const std::string& value);
  Property(const std::string& name, std::string&& value);
  /// A String of the bytes of `value` up to its first NUL.
  Property(const std::string& name, const char* value);
  Property(const std::string& name, const boost::rational<long long>& value);
  Property(const std::string& name, int value);
  Property(const std::string& name, long value);
  Property(const std::string& name, long long value);
  Property(const std::string& name, double value);
  Property(const std::string& name, bool value);
  /// A deep copy, name included.
  Property(const Property& other);
  /// Takes over `other`'s name, value and children; `other` keeps its type code only.
  Property(Property&& other);
  virtual ~Property();

  /// Exchanges all contents, name included, with `other`.
  Property& operator=(Property&& other);
  /// Becomes a deep copy of `other`, name included.
  Property& operator=(const Property& other);

  // The scalar assignments set the type, drop the children and keep the name.
  void operator=(const std::string& value);
  void operator=(const char* value);
  void operator=(const boost::rational<long long>& value);
  void operator=(int value);
  void operator=(long value);
  void operator=(long long value);
  void operator=(double value);
  void operator=(bool value);

  /// Takes a deep copy of `other`'s type, value and children; keeps its own name.
  void CopyDataFrom(const Property& other);
  /// Exchanges name, type, value and children with `other`.
  void Swap(Property& other);
  /// Becomes Empty, without children; keeps the name.
  void Empty();
  /// Becomes an Array without children; keeps the name.
  void SetArrayType();
  /// True for Empty, and for an unnamed Array without children.
  bool IsEmpty() const;
  const std::string& Name() const;
  PropertyTypes Type() const;

  // Typed getters: each throws WrongTypeIsRequested for any other type.
  bool GetBool() const;
  double GetDouble() const;
  long long GetInt64() const;
  const std::string& GetString() const;
  /// A Ratio, or a String holding ratio text.
  boost::rational<long long> GetRatio() const;

  // Children. Every member below needs an Array and throws MethodIsNotApplicable otherwise.

  /// Appends a copy named by the number of children before it ("0", "1", ...).
  Property& Add(const Property& value);
  Property& Add(Property&& value);
  /// Appends a copy under the value's own name, which must not be empty.
  Property& AddNamed(const Property& value);
  Property& AddNamed(Property&& value);
  /// The first child of that name reset to an empty Array, or a new empty Array.
  Property& SetChild(const std::string& name);
  /// The first child of that name takes `value`'s data, or a copy of `value` is appended.
  Property& SetChild(const std::string& name, const Property& value);
  Property& SetChild(const std::string& name, const std::string& value);
  Property& SetChild(const std::string& name, const char* value);
  Property& SetChild(const std::string& name, const boost::rational<long long>& value);
  Property& SetChild(const std::string& name, int value);
  Property& SetChild(const std::string& name, long value);
  Property& SetChild(const std::string& name, long long value);
  Property& SetChild(const std::string& name, double value);
  Property& SetChild(const std::string& name, bool value);

  /// The first child of that name is assigned `value`, or a new child is appended.
  template <class T>
  Property& SetChildT(const std::string& name, const T& value);
  /// Appends a new child of that name holding `value`.
  template <class T>
  Property& CreateChildT(const std::string& name, const T& value);

  /// The first child of that name; throws ChildNameIsNotFound when there is none.
  const Property& operator[](const std::string& name) const;
  Property& operator[](const std::string& name);
  /// The child at that position; throws IndexIsOutOfBound past the last one.
  const Property& operator[](unsigned long long index) const;
  Property& operator[](unsigned long long index);

  /// Removes the first child of that name with its subtree.
  void RemoveChild(const std::string& name);
  /// Removes the child at that position with its subtree.
  void RemoveChild(unsigned long long index);
  /// Removes every child; stays an Array.
  void RemoveAll();
  unsigned long long Count() const;
  bool ChildExists(const std::string& name) const;

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  reverse_iterator rbegin();
  reverse_iterator rend();
  const_reverse_iterator rbegin() const;
  const_reverse_iterator rend() const;

  /// The descendant reached by the child names of `path`; an empty path gives this Property.
  const Property& ChildByPath(const std::string& path) const;
  Property& ChildByPath(const std::string& path);
  /// Whether every name of `path` exists; throws when the path runs below a scalar.
  bool ChildExistsByPath(const std::string& path) const;
  /// Deep merge of `source`'s children into this Property's, name by name.
  void CopyChildrenFrom(const Property& source);

  /// Deep comparison; the children of Arrays are matched by sorted names.
  bool operator==(const Property& other) const;
  bool operator!=(const Property& other) const;
  /// For a Double: whether it lies within `eps` of `other`'s Double; otherwise operator==.
  bool IsEqual(const Property& other, double eps) const;
  /// For a Double: whether it lies within `eps` of `value`.
  bool IsEqual(double value, double eps) const;

 private:
  static const double DEFAULT_DOUBLE_EPS;

  Property& AddWithName(const std::string& name, Property value);
  iterator FindChild(const std::string& name);
  const_iterator FindChild(const std::string& name) const;
  iterator GetItemIterator(unsigned long long index);
  const_iterator GetItemIterator(unsigned long long index) const;
  [[noreturn]] void DifferentTypeError(PropertyTypes otherType) const;
  // Lets the member templates above throw with their own location.
  [[noreturn]] void ThrowMethodIsNotApplicable(const char* methodName, const char* function,
                                               const char* file, int line) const;

  std::string name;
  PropertyTypes type;
  boost::any value;
  Children children;
};

/// Exchanges `a` and `b` whole.
ZELVAN_API void swap(Property& a, Property& b);

/// The value of `p` as T, for unsigned char, int, unsigned int, long long (all from an Int64, cut
/// without a range check), double, bool, std::string and boost::rational<long long>.
template <class T>
T GetValue(const Property& p);
template <>
ZELVAN_API unsigned char GetValue<unsigned char>(const Property& p);
template <>
ZELVAN_API int GetValue<int>(const Property& p);
template <>
ZELVAN_API unsigned int GetValue<unsigned int>(const Property& p);
template <>
ZELVAN_API long long GetValue<long long>(const Property& p);
template <>
ZELVAN_API double GetValue<double>(const Property& p);
template <>
ZELVAN_API bool GetValue<bool>(const Property& p);
template <>
ZELVAN_API std::string GetValue<std::string>(const Property& p);
template <>
ZELVAN_API boost::rational<long long> GetValue<boost::rational<long long>>(const Property& p);

/// Writes `property`, and an Array's subtree, as tab-indented lines to `stream`.
ZELVAN_API void PrintCorePropertyValue(const Property& property, int indent, std::ostream& stream,
                                       bool printName, bool newLine);
/// The text of a scalar value; throws PropertyException for Empty and Array.
ZELVAN_API std::string PropertyValueToString(const Property& property);

/// The text numerator/denominator.
ZELVAN_API std::string StringFromRatio(const boost::rational<long long>& ratio);
/// Reads exactly two 32-bit numbers separated by "/"; false leaves `ratio` untouched. A zero
/// denominator throws boost::bad_rational.
ZELVAN_API bool RatioFromString(const std::string& text, boost::rational<long long>& ratio);
/// The continued-fraction approximation of `value` with a denominator of at most `limit`. NaN
/// gives 0/1; infinities and magnitudes of 2^63 or more give +-(2^63-1)/1; values too fine for
/// a 2^62 denominator are first rounded to a multiple of 2^-62.
ZELVAN_API boost::rational<long long> RatioFromDoubleApprox(double value, long long limit);

template <class T>
Property& Property::SetChildT(const std::string& childName, const T& childValue) {
  static_assert(detail::IsPropertyScalar<T>::value, "not a Property scalar type");
  if (type != PropertyTypes::Array) {
    ThrowMethodIsNotApplicable("SetChildT", BOOST_CURRENT_FUNCTION, __FILE__, __LINE__);
  }
  iterator found = FindChild(childName);
  if (found == children.end()) return CreateChildT(childName, childValue);
  *found = childValue;
  return *found;
}

template <class T>
Property& Property::CreateChildT(const std::string& childName, const T& childValue) {
  static_assert(detail::IsPropertyScalar<T>::value, "not a Property scalar type");
  if (type != PropertyTypes::Array) {
    ThrowMethodIsNotApplicable("CreateChildT", BOOST_CURRENT_FUNCTION, __FILE__, __LINE__);
  }
  children.emplace_back(childName, childValue);
  return children.back();
}

}  // namespace Core
}  // namespace Zelvan
