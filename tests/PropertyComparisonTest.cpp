/*
 * Checks how Property values compare through ==, != and IsEqual, for scalars, for Arrays with
 * children and for values that have no answer. Tables of pairs built with ArrayOf and V state the
 * expected result, while the refusals are caught with Thrown and their details read back with
 * TagOf. The last tests move a scalar out of its tree, so that reading it throws
 * boost::bad_any_cast. That throw reveals which nodes a comparison read, and so the order in which
 * it looks at counts, names and values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Interfaces/Property.h"
#include "tests/support/PropertyErrors.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;
using Ratio = boost::rational<long long>;

// The key of each pair becomes the child's name, and CopyDataFrom then fills in only the data,
// which is why the values can be nameless. AddNamed appends in the given order, so the tables
// control the order of the children.
Property ArrayOf(const std::string& name,
                 std::initializer_list<std::pair<const char*, Property>> children) {
  Property p(name);
  for (const auto& child : children) p.AddNamed(Property(child.first)).CopyDataFrom(child.second);
  return p;
}

Property V(long long v) { return Property("", v); }

// A Property made from a name alone is a childless Array, so Empty() is needed to give it the
// Empty type.
Property EmptyValue() {
  Property p("e");
  p.Empty();
  return p;
}

TEST(PropertyComparison, ScalarsCompareValuesButNotNames) {
  struct Case {
    Property a, b;
    bool equal;
  };
  // Doubles compare with a small tolerance: a difference of 0.000009 counts as equal and 0.00002
  // does not. NaN equals nothing, not even NaN. The strings with a NUL differ only in their third
  // byte, so a comparison that stopped at the NUL would call them equal. Ratio(2, 4) is already
  // reduced to 1/2 when it is built.
  const Case cases[] = {
      {Property("a", 1), Property("b", 1), true},
      {Property("a", 1), Property("a", 2), false},
      {Property("a", true), Property("b", true), true},
      {Property("a", true), Property("a", false), false},
      {Property("a", "text"), Property("b", "text"), true},
      {Property("a", std::string("a\0b", 3)), Property("a", std::string("a\0c", 3)), false},
      {Property("a", Ratio(2, 4)), Property("b", Ratio(1, 2)), true},
      {Property("a", Ratio(1, 3)), Property("b", Ratio(1, 2)), false},
      {Property("a", 1.0), Property("b", 1.000009), true},
      {Property("a", 1.0), Property("b", 1.00002), false},
      {Property("a", std::nan("")), Property("b", std::nan("")), false},
      {Property("a", std::nan("")), Property("b", 1.0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.equal, c.a == c.b)
        << PropertyValueToString(c.a) << " " << PropertyValueToString(c.b);
    EXPECT_EQ(!c.equal, c.a != c.b);
  }
}

TEST(PropertyComparison, ArraysMatchChildrenBySortedNames) {
  struct Case {
    const char* what;
    Property a, b;
    bool equal;
  };
  // Children are paired by position after sorting by name, and then only their values count: {a:1,
  // b:2} and {a:1, c:2} pair 1 with 1 and 2 with 2. Sorting goes by bytes, capitals first: {B:1,
  // a:2} gives 1, 2 but {b:1, A:2} gives 2, 1, so they differ. The Array's own name does count.
  const Case cases[] = {
      {"differently named empty arrays", Property("a"), Property("b"), false},
      {"order of children", ArrayOf("p", {{"x", V(1)}, {"y", V(2)}}),
       ArrayOf("p", {{"y", V(2)}, {"x", V(1)}}), true},
      {"only values count after sorting", ArrayOf("p", {{"a", V(1)}, {"b", V(2)}}),
       ArrayOf("p", {{"a", V(1)}, {"c", V(2)}}), true},
      {"different counts", ArrayOf("p", {{"a", V(1)}}), ArrayOf("p", {{"a", V(1)}, {"b", V(1)}}),
       false},
      {"child of another type", ArrayOf("p", {{"a", V(1)}}),
       ArrayOf("p", {{"a", Property("", "1")}}), false},
      {"deep difference", ArrayOf("p", {{"q", ArrayOf("q", {{"r", ArrayOf("r", {{"s", V(1)}})}})}}),
       ArrayOf("p", {{"q", ArrayOf("q", {{"r", ArrayOf("r", {{"s", V(2)}})}})}}), false},
      {"deep equality", ArrayOf("p", {{"q", ArrayOf("q", {{"r", V(1)}, {"s", V(2)}})}}),
       ArrayOf("p", {{"q", ArrayOf("q", {{"s", V(2)}, {"r", V(1)}})}}), true},
      {"byte order of names", ArrayOf("p", {{"B", V(1)}, {"a", V(2)}}),
       ArrayOf("p", {{"b", V(1)}, {"A", V(2)}}), false},
      {"shorter name first", ArrayOf("p", {{"ab", V(2)}, {"a", V(1)}}),
       ArrayOf("p", {{"x", V(1)}, {"xy", V(2)}}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.equal, c.a == c.b) << c.what;
    // Swapping the sides must not change the answer.
    EXPECT_EQ(c.equal, c.b == c.a) << c.what;
  }
}

TEST(PropertyComparison, EmptyValuesAreNeverEqual) {
  const MethodIsNotApplicable e =
      Thrown<MethodIsNotApplicable>([] { (void)(EmptyValue() == EmptyValue()); });
  EXPECT_EQ("operator==", TagOf<MethodNameTag>(e));
  EXPECT_EQ(PropertyTypes::Empty, TagOf<PropertyTypeTag>(e));
  EXPECT_EQ("e", TagOf<PropertyNameTag>(e));
  EXPECT_NE(std::nullopt, TagOf<CallStackTag>(e));

  // Below an Array an Empty value gives false instead of throwing, so a tree that holds one is
  // unequal even to its own copy.
  const Property holder = ArrayOf("p", {{"x", ArrayOf("x", {{"e", EmptyValue()}})}});
  const Property copy = holder;
  EXPECT_FALSE(holder == copy);
}

TEST(PropertyComparison, DifferentTypesThrowOnlyAtTheTop) {
  // The exception carries the name and type of the left side, and the type of the right side as
  // OtherTypeTag. Inside an Array the same mismatch only makes the result false.
  const ComparedPropertiesHaveDifferentTypes e = Thrown<ComparedPropertiesHaveDifferentTypes>(
      [] { (void)(Property("i", 1) == Property("d", 1.0)); });
  EXPECT_EQ("i", TagOf<PropertyNameTag>(e));
  EXPECT_EQ(PropertyTypes::Int64, TagOf<PropertyTypeTag>(e));
  EXPECT_EQ(PropertyTypes::Double, TagOf<OtherTypeTag>(e));
  EXPECT_NE(std::nullopt, TagOf<CallStackTag>(e));
  EXPECT_NE(std::string::npos, ThrowFunction(e).find("DifferentTypeError"));
  EXPECT_THROW((void)(Property("i", 1) != Property("s", "1")),
               ComparedPropertiesHaveDifferentTypes);
  EXPECT_THROW((void)(Property("a") == Property("i", 1)), ComparedPropertiesHaveDifferentTypes);
}

TEST(PropertyComparison, IsEqualUsesAStrictTolerance) {
  const Property one("d", 1.0);
  EXPECT_TRUE(one.IsEqual(1.05, 0.1));
  EXPECT_FALSE(one.IsEqual(1.05, 0.01));
  // 1.5 - 1.0 is exactly 0.5 in binary, so this really tests the boundary: 0.5 < 0.5 is false.
  EXPECT_FALSE(one.IsEqual(1.5, 0.5));  // a difference equal to the tolerance
  EXPECT_TRUE(one.IsEqual(1.5, 0.5000001));
  EXPECT_FALSE(one.IsEqual(std::nan(""), 1e300));
  EXPECT_TRUE(one.IsEqual(Property("x", 1.5), 0.6));
  EXPECT_FALSE(one.IsEqual(Property("x", 1.5), 0.5));
  // With a strict test 0 < 0.0 would fail, so this passes only because the tolerance does not
  // apply to an Int64.
  EXPECT_TRUE(Property("i", 3).IsEqual(Property("j", 3), 0.0));
}

TEST(PropertyComparison, IsEqualReportsTheWrongSide) {
  const ComparedPropertiesHaveDifferentTypes e =
      Thrown<ComparedPropertiesHaveDifferentTypes>([] { Property("i", 5).IsEqual(5.0, 1.0); });
  EXPECT_EQ(PropertyTypes::Int64, TagOf<PropertyTypeTag>(e));
  EXPECT_EQ(PropertyTypes::Double, TagOf<OtherTypeTag>(e));

  // A Double measured against a non-Double names the other one as the wrong type.
  const WrongTypeIsRequested wrong =
      Thrown<WrongTypeIsRequested>([] { Property("d", 1.0).IsEqual(Property("other", 1), 1.0); });
  EXPECT_EQ("other", TagOf<PropertyNameTag>(wrong));
  EXPECT_EQ(PropertyTypes::Int64, TagOf<PropertyTypeTag>(wrong));
  EXPECT_EQ(PropertyTypes::Double, TagOf<RequestedTypeTag>(wrong));
  EXPECT_THROW(Property("i", 1).IsEqual(Property("d", 1.0), 1.0),
               ComparedPropertiesHaveDifferentTypes);
}

TEST(PropertyComparison, MovedFromScalarsThrowThroughEveryLevel) {
  Property a("p");
  a.SetChild("x", 1);
  // The copy is taken before the move, so b still has its value and only a["x"] is left without
  // one.
  Property b = a;
  Property taken(std::move(a["x"]));
  EXPECT_THROW((void)(a == b), boost::bad_any_cast);
}

// `tree` with the scalar at `path` moved out: a bare value of its old type, with no name.
Property WithMovedFromScalar(Property tree, const std::string& path) {
  // The tree is a by-value parameter, so the move empties the scalar in this copy and not in the
  // caller's tree.
  Property taken(std::move(tree.ChildByPath(path)));
  return tree;
}

// Equal counts and names at the top mean both subtrees are read whole before any pair counts,
// so a moved-from scalar anywhere below throws, whatever the pairs would have answered.
TEST(PropertyComparison, MovedFromScalarBelowMatchingArraysThrowsBeforeAnyPairAnswers) {
  struct Case {
    const char* what;
    Property a, b;
  };
  // Each pair already has a reason to be unequal: another type, 1 against 2, or two children
  // against one inside q. An early exit on that reason would give false and never reach the
  // moved-from scalar.
  const Case cases[] = {
      {"paired with a child of another type",
       WithMovedFromScalar(ArrayOf("p", {{"x", V(1)}}), "x"),
       ArrayOf("p", {{"x", Property("", "1")}})},
      {"after an unequal pair",
       WithMovedFromScalar(ArrayOf("p", {{"a", V(1)}, {"z", ArrayOf("z", {{"y", V(1)}})}}), "z/y"),
       ArrayOf("p", {{"a", V(2)}, {"z", ArrayOf("z", {{"y", V(1)}})}})},
      {"inside an Array whose count differs",
       WithMovedFromScalar(ArrayOf("p", {{"q", ArrayOf("q", {{"r", V(1)}, {"s", V(1)}})}}), "q/r"),
       ArrayOf("p", {{"q", ArrayOf("q", {{"r", V(1)}})}})},
  };
  for (const Case& c : cases) {
    EXPECT_THROW((void)(c.a == c.b), boost::bad_any_cast) << c.what;
    EXPECT_THROW((void)(c.b == c.a), boost::bad_any_cast) << c.what;
    EXPECT_THROW((void)(c.a != c.b), boost::bad_any_cast) << c.what;
  }
}

TEST(PropertyComparison, MovedFromScalarIsNotReadWhenCountsOrNamesDiffer) {
  // The counterpart of the test above: a count of 1 against 2, or the name "p" against "q",
  // settles the answer before any child is read.
  const Property moved = WithMovedFromScalar(ArrayOf("p", {{"x", V(1)}}), "x");
  EXPECT_FALSE(moved == ArrayOf("p", {{"x", V(1)}, {"y", V(2)}}));
  EXPECT_FALSE(moved == ArrayOf("q", {{"x", V(1)}}));
}

}  // namespace
