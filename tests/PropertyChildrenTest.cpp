/*
 * Checks how a property of array type keeps its children: how they are named, added, replaced,
 * looked up, removed and iterated. Children stay in insertion order and may share a name, in which
 * case operations by name act on the first match. The tests also pin the order of the argument and
 * type checks, the details attached to each exception, and the behaviour when a value passed in
 * belongs to the property being changed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "Core/Interfaces/Property.h"
#include "tests/support/PropertyErrors.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;
using Ratio = boost::rational<long long>;

using NameList = std::vector<std::string>;

// Lists the names in child order, duplicates included, so one comparison checks both content and
// position.
NameList Names(const Property& p) {
  NameList names;
  for (const Property& child : p) names.push_back(child.Name());
  return names;
}

TEST(PropertyChildren, AddNamesTheChildByCount) {
  Property p;
  // Add drops the value's own name and uses the number of children before the call, so the first
  // child becomes "0".
  p.Add(Property("ignored", 1));
  p.Add(Property("", 2));
  p.Add(Property("x"));
  EXPECT_EQ(NameList({"0", "1", "2"}), Names(p));
  EXPECT_EQ(2, p["1"].GetInt64());

  Property named;
  named.SetChild("a", 1);
  named.SetChild("b", 2);
  // The count covers all children, not just numbered ones: after "a" and "b" the next name is "2".
  EXPECT_EQ("2", named.Add(Property("z", 3)).Name());
}

TEST(PropertyChildren, AddAfterARemovalRepeatsAName) {
  Property p;
  p.Add(Property("", 10));
  p.Add(Property("", 11));
  p.RemoveChild(0ULL);
  // One child is left after the removal, so the new name is "1" again. Lookup by name then finds
  // the older child, and the newer one is reachable only by index.
  p.Add(Property("", 12));
  EXPECT_EQ(NameList({"1", "1"}), Names(p));
  EXPECT_EQ(11, p["1"].GetInt64());
  EXPECT_EQ(12, p[1].GetInt64());
}

TEST(PropertyChildren, AddOfItselfAppendsTheFormerState) {
  Property p("p");
  p.SetChild("a", 1);
  // The value is the target itself, so it has to be copied before the append. The first copy holds
  // only "a"; the second, made by AddNamed, holds "a" and "1" and keeps the name "p".
  p.Add(p);
  p.AddNamed(p);
  ASSERT_EQ(3u, p.Count());
  EXPECT_EQ(1u, p[1].Count());
  EXPECT_EQ("p", p[2].Name());
  EXPECT_EQ(2u, p[2].Count());
  // The path starts at the child named "p", goes to its child "1" and ends at the "a" inside that.
  EXPECT_EQ(1, p.ChildByPath("p/1/a").GetInt64());
}

TEST(PropertyChildren, MovingAddsTakeTheValueAndLeaveItsSourceBare) {
  Property p;
  Property value("v");
  value.SetChild("deep", 1);
  // The returned reference is to the child inside the array, not to the source.
  Property& added = p.Add(std::move(value));
  EXPECT_EQ("0", added.Name());
  EXPECT_EQ(1, added["deep"].GetInt64());
  EXPECT_EQ("", value.Name());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(0u, value.Count());

  Property other("w", 2);
  EXPECT_EQ("w", p.AddNamed(std::move(other)).Name());
  // A moved-from scalar keeps its type but has lost its value, so the type alone does not tell
  // whether it can be read.
  EXPECT_EQ(PropertyTypes::Int64, other.Type());  // NOLINT(bugprone-use-after-move)
  EXPECT_THROW(other.GetInt64(), boost::bad_any_cast);
}

TEST(PropertyChildren, AddNamedChecksTheNameFirstAndAllowsDuplicates) {
  Property scalar("s", 1);
  // Both the name and the target are wrong here, and the name is reported. Only the next call,
  // with a valid name, reaches the type test.
  EXPECT_EQ("value.Name() is empty",
            FirstLine(InvalidArgumentText([&] { scalar.AddNamed(Property("", 1)); })));
  const MethodIsNotApplicable e =
      Thrown<MethodIsNotApplicable>([&] { scalar.AddNamed(Property("x", 1)); });
  // AddNamed reports itself under the name "Add", so the tag cannot tell the two methods apart.
  EXPECT_EQ("Add", TagOf<MethodNameTag>(e));

  Property p;
  p.SetChild("x", 1);
  p.AddNamed(Property("x", 2));
  EXPECT_EQ(NameList({"x", "x"}), Names(p));
  EXPECT_EQ(1, p["x"].GetInt64());
}

TEST(PropertyChildren, FailedMovingCallsLeaveTheValue) {
  Property scalar("s", 1);
  Property value("v", 5);
  // std::move is only a cast. The type test has to come before anything is taken from the value,
  // so that a caller can still use it after the exception.
  EXPECT_THROW(scalar.Add(std::move(value)), MethodIsNotApplicable);
  EXPECT_THROW(scalar.AddNamed(std::move(value)), MethodIsNotApplicable);
  EXPECT_EQ("v", value.Name());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(5, value.GetInt64());
  EXPECT_EQ(1, scalar.GetInt64());
}

TEST(PropertyChildren, EmptyNamesAreRefusedBeforeTheTypeTest) {
  Property scalar("s", 1);
  Property array;
  // These two overloads check the name before the type, so a scalar and an array target must give
  // the same error.
  const std::function<void(Property&)> calls[] = {
      [](Property& p) { p.SetChild(""); },
      [](Property& p) { p.SetChild("", Property("x", 1)); },
  };
  for (Property* target : {&scalar, &array}) {
    for (const auto& call : calls) {
      const std::string text = InvalidArgumentText([&] { call(*target); });
      // Only the first line is fixed text; the call stack follows it.
      EXPECT_EQ("name is empty", FirstLine(text));
      EXPECT_NE(std::string::npos, text.find(" StackDebugInfo:"));
    }
  }
  EXPECT_EQ(0u, array.Count());
}

TEST(PropertyChildren, ScalarSetChildAcceptsTheEmptyName) {
  Property p;
  // The overloads for plain values do not refuse an empty name. The second call finds the child
  // made by the first and replaces its value, so the count stays 1.
  p.SetChild("", 5);
  p.SetChild("", 6);
  ASSERT_EQ(1u, p.Count());
  EXPECT_EQ("", p[0].Name());
  EXPECT_EQ(6, p[0].GetInt64());
}

TEST(PropertyChildren, SetChildResetsTheFirstMatchInPlace) {
  Property p;
  p.SetChild("before", 0);
  p.SetChild("x", 1);
  p.SetChild("after", 2);
  // The existing child is emptied and reused: it keeps its address and its place between its
  // siblings, so references to it stay valid.
  Property& x = p.SetChild("x");
  EXPECT_EQ(PropertyTypes::Array, x.Type());
  EXPECT_EQ(0u, x.Count());
  EXPECT_EQ(&x, &p[1]);

  x.SetChild("grandchild", 1);
  Property& again = p.SetChild("x");
  EXPECT_EQ(0u, again.Count());
  EXPECT_EQ(NameList({"before", "x", "after"}), Names(p));

  again.SetChild("grandchild", 1);
  // The overload for plain values reuses the same child too, and its former children are gone once
  // it holds a number.
  Property& number = p.SetChild("x", 5);
  EXPECT_EQ(&number, &p[1]);
  EXPECT_EQ(5, number.GetInt64());
}

TEST(PropertyChildren, SetChildWithAValueUsesTheGivenNameOnly) {
  Property p;
  Property value("y");
  value.SetChild("inner", 1);
  // The name argument wins over the value's own name, for a new child and for a replaced one.
  p.SetChild("x", value);
  EXPECT_EQ(NameList({"x"}), Names(p));
  EXPECT_FALSE(p.ChildExists("y"));
  p.SetChild("x", Property("y", "text"));
  EXPECT_EQ(NameList({"x"}), Names(p));
  EXPECT_EQ("text", p["x"].GetString());
}

TEST(PropertyChildren, SetChildWithItsOwnChildOrGrandchild) {
  Property p;
  Property& a = p.SetChild("a");
  a.SetChild("b").SetChild("c", 3);
  a.SetChild("d", 4);
  // The value refers to the very child being reset. Clearing the child before copying the value
  // would leave it with no children instead of 2.
  p.SetChild("a", p["a"]);
  EXPECT_EQ(2u, p["a"].Count());

  // Here the value lies inside the child being replaced and would be destroyed with its old
  // content, so it must be secured first. Afterwards "a" keeps its name but has the children of
  // "b".
  p.SetChild("a", p["a"]["b"]);
  EXPECT_EQ("a", p[0].Name());
  EXPECT_EQ(NameList({"c"}), Names(p["a"]));
  EXPECT_EQ(3, p["a"]["c"].GetInt64());
}

TEST(PropertyChildren, EveryNameOperationActsOnTheFirstDuplicate) {
  // One entry for each SetChild overload, as each must pick the first of two children named "x"
  // and leave the second alone.
  const std::vector<std::function<void(Property&)>> changes = {
      [](Property& p) { p.SetChild("x"); },
      [](Property& p) { p.SetChild("x", Property("v", 9)); },
      [](Property& p) { p.SetChild("x", std::string("9")); },
      [](Property& p) { p.SetChild("x", "9"); },
      [](Property& p) { p.SetChild("x", Ratio(9)); },
      [](Property& p) { p.SetChild("x", 9); },
      [](Property& p) { p.SetChild("x", 9L); },
      [](Property& p) { p.SetChild("x", 9LL); },
      [](Property& p) { p.SetChild("x", 9.0); },
      [](Property& p) { p.SetChild("x", true); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    Property p;
    p.SetChild("x", 1);
    p.AddNamed(Property("x", 2));
    changes[i](p);
    ASSERT_EQ(2u, p.Count()) << i;
    // The type is tested first, so the integer is read only from a child that still holds one;
    // some of the changes leave an array or a string here.
    EXPECT_FALSE(p[0].Type() == PropertyTypes::Int64 && p[0].GetInt64() == 1) << i;
    EXPECT_EQ(2, p[1].GetInt64()) << i;
  }
  Property p;
  p.SetChild("x", 1);
  p.AddNamed(Property("x", 2));
  // With the first duplicate removed, the same name now finds the second.
  p.RemoveChild("x");
  ASSERT_EQ(1u, p.Count());
  EXPECT_EQ(2, p["x"].GetInt64());
}

TEST(PropertyChildren, ScalarSetChildGivesTheValueType) {
  Property p;
  EXPECT_EQ(PropertyTypes::String, p.SetChild("s", std::string("a")).Type());
  // A string literal converts to bool more readily than to std::string, so without an overload of
  // its own this would store a Bool.
  EXPECT_EQ(PropertyTypes::String, p.SetChild("c", "a").Type());
  EXPECT_EQ(PropertyTypes::Ratio, p.SetChild("r", Ratio(1, 2)).Type());
  EXPECT_EQ(-1, p.SetChild("i", -1).GetInt64());
  EXPECT_EQ(-1, p.SetChild("l", -1L).GetInt64());
  EXPECT_EQ(-1, p.SetChild("ll", -1LL).GetInt64());
  EXPECT_EQ(PropertyTypes::Double, p.SetChild("d", 1.0).Type());
  EXPECT_EQ(PropertyTypes::Bool, p.SetChild("b", false).Type());
  // SetChildT replaces the existing "s", while CreateChildT on the next line appends without
  // looking for one. That is why "s" stands both first and last in the final list.
  EXPECT_EQ(PropertyTypes::Bool, p.SetChildT("s", true).Type());
  EXPECT_EQ(7, p.CreateChildT("s", 7LL).GetInt64());
  EXPECT_EQ(NameList({"s", "c", "r", "i", "l", "ll", "d", "b", "s"}), Names(p));
}

TEST(PropertyChildren, LookupsReportWhatIsMissing) {
  Property p("parent");
  p.SetChild("a", 1);
  const ChildNameIsNotFound byName = Thrown<ChildNameIsNotFound>([&] { p["b"]; });
  EXPECT_EQ("parent", TagOf<PropertyNameTag>(byName));
  EXPECT_EQ("b", TagOf<ChildNameTag>(byName));
  EXPECT_NE(std::string::npos, TagOf<CallStackTag>(byName).value_or("").find(" StackDebugInfo:"));
  EXPECT_THROW(p.RemoveChild("b"), ChildNameIsNotFound);

  // With one child, 1 is the lowest index out of range. The largest value would slip through a
  // check that adds 1 to the index, since the sum wraps to 0.
  for (unsigned long long index : {1ULL, std::numeric_limits<unsigned long long>::max()}) {
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { p[index]; }, [&] { static_cast<const Property&>(p)[index]; },
             [&] { p.RemoveChild(index); }}) {
      const IndexIsOutOfBound e = Thrown<IndexIsOutOfBound>(call);
      EXPECT_EQ("parent", TagOf<PropertyNameTag>(e));
      EXPECT_EQ(1u, TagOf<ChildCountTag>(e));
      EXPECT_EQ(index, TagOf<ChildIndexTag>(e));
      // Both index operators and RemoveChild go through one helper that throws, so the range check
      // lives in a single place.
      EXPECT_NE(std::string::npos, ThrowFunction(e).find("GetItemIterator")) << ThrowFunction(e);
    }
  }
  EXPECT_EQ(1u, p.Count());
}

TEST(PropertyChildren, NamesAreComparedByteForByte) {
  Property p;
  p.SetChild("Name", 1);
  // The length is given because building the string from the literal alone would stop at the NUL
  // and produce "a".
  p.SetChild(std::string("a\0b", 3), 2);
  EXPECT_FALSE(p.ChildExists("name"));
  EXPECT_FALSE(p.ChildExists("Name "));
  EXPECT_FALSE(p.ChildExists("a"));
  EXPECT_TRUE(p.ChildExists(std::string("a\0b", 3)));
  EXPECT_EQ(2, p[std::string("a\0b", 3)].GetInt64());
}

TEST(PropertyChildren, MembersNeedAnArrayAndNameTheMethod) {
  struct Case {
    const char* method;
    std::function<void(Property&)> call;
    // The file in which the exception is thrown. The calls that end in SetChildT or CreateChildT
    // throw from the header, the others from the source file.
    const char* sourceFile;
  };
  const char* cpp = "Core/Interfaces/Property.cpp";
  const char* header = "Core/Interfaces/Property.h";
  // The casts to const select the const overloads, which have to fail in the same way as the
  // others. A new member that needs an array belongs in this table.
  const Case cases[] = {
      {"Add", [](Property& p) { p.Add(Property("x", 1)); }, cpp},
      {"Add", [](Property& p) { p.Add(Property("x")); }, cpp},
      {"Add", [](Property& p) { p.AddNamed(Property("x", 1)); }, cpp},
      {"SetChild", [](Property& p) { p.SetChild("x"); }, cpp},
      {"SetChild", [](Property& p) { p.SetChild("x", Property("x")); }, cpp},
      {"SetChildT", [](Property& p) { p.SetChild("x", 1); }, header},
      {"SetChildT", [](Property& p) { p.SetChild("x", "t"); }, header},
      {"SetChildT", [](Property& p) { p.SetChild("", 1.0); }, header},
      {"SetChildT", [](Property& p) { p.SetChildT("x", true); }, header},
      {"CreateChildT", [](Property& p) { p.CreateChildT("x", Ratio(1)); }, header},
      {"operator[]", [](Property& p) { p["x"]; }, cpp},
      {"operator[]", [](Property& p) { static_cast<const Property&>(p)["x"]; }, cpp},
      {"operator[]", [](Property& p) { p[0]; }, cpp},
      {"RemoveChild", [](Property& p) { p.RemoveChild("x"); }, cpp},
      {"RemoveChild", [](Property& p) { p.RemoveChild(0ULL); }, cpp},
      {"RemoveAll", [](Property& p) { p.RemoveAll(); }, cpp},
      {"Count", [](Property& p) { p.Count(); }, cpp},
      {"ChildExists", [](Property& p) { p.ChildExists("x"); }, cpp},
      {"begin", [](Property& p) { p.begin(); }, cpp},
      {"begin", [](Property& p) { static_cast<const Property&>(p).begin(); }, cpp},
      {"end", [](Property& p) { p.end(); }, cpp},
      {"end", [](Property& p) { static_cast<const Property&>(p).end(); }, cpp},
      {"rbegin", [](Property& p) { p.rbegin(); }, cpp},
      {"rbegin", [](Property& p) { static_cast<const Property&>(p).rbegin(); }, cpp},
      {"rend", [](Property& p) { p.rend(); }, cpp},
      {"rend", [](Property& p) { static_cast<const Property&>(p).rend(); }, cpp},
  };
  Property empty("nothing");
  // After Empty() the property is no longer an array, so it must refuse these calls just as a
  // scalar does.
  empty.Empty();
  for (Property* target : {new Property("scalar", 1.5), new Property(empty)}) {
    for (const Case& c : cases) {
      // The same target serves every case, so a refused call must not change it.
      const MethodIsNotApplicable e = Thrown<MethodIsNotApplicable>([&] { c.call(*target); });
      EXPECT_EQ(c.method, TagOf<MethodNameTag>(e));
      EXPECT_EQ(target->Name(), TagOf<PropertyNameTag>(e)) << c.method;
      EXPECT_EQ(target->Type(), TagOf<PropertyTypeTag>(e)) << c.method;
      EXPECT_NE(std::string::npos, ThrowFile(e).find(c.sourceFile)) << c.method;
      EXPECT_NE(std::string::npos, TagOf<CallStackTag>(e).value_or("").find(" StackDebugInfo:"));
    }
    delete target;
  }
}

TEST(PropertyIteration, VisitsChildrenInBothOrders) {
  Property p;
  EXPECT_TRUE(p.begin() == p.end());
  EXPECT_TRUE(p.rbegin() == p.rend());
  // The names are out of alphabetical order on purpose, to tell insertion order from sorted order.
  for (const char* name : {"c", "a", "b"}) p.SetChild(name, 1);
  EXPECT_EQ(NameList({"c", "a", "b"}), Names(p));
  NameList reversed;
  for (auto it = p.rbegin(); it != p.rend(); ++it) reversed.push_back(it->Name());
  EXPECT_EQ(NameList({"b", "a", "c"}), reversed);
  // Assigning a plain value through the iterator keeps the child's name, so the lookup below still
  // finds "a".
  for (Property& child : p) child = 2;
  EXPECT_EQ(2, p["a"].GetInt64());
}

TEST(PropertyChildren, ReferencesSurviveChangesToSiblings) {
  Property p;
  // This reference is used after a hundred additions and two removals, so the storage must not
  // move children when it grows or shrinks. A container that relocates its elements would leave it
  // dangling.
  Property& kept = p.SetChild("kept", 1);
  p.SetChild("gone", 2);
  for (int i = 0; i < 100; ++i) p.Add(Property("", i));
  p.RemoveChild("gone");
  // With "gone" removed, index 1 is the first numbered child, so this removal also happens right
  // next to the kept one.
  p.RemoveChild(1ULL);
  kept = 5;
  EXPECT_EQ(5, p["kept"].GetInt64());
}

TEST(PropertyChildren, RemovalsAndCounts) {
  Property p;
  // Clearing an array without children is allowed, and clearing a filled one further down leaves
  // it an array, ready for new children.
  p.RemoveAll();
  EXPECT_EQ(0u, p.Count());
  p.SetChild("a", 1);
  p.SetChild("b", 2);
  p.SetChild("c", 3);
  p.RemoveChild(1ULL);
  EXPECT_EQ(NameList({"a", "c"}), Names(p));
  p.RemoveChild("a");
  EXPECT_EQ(NameList({"c"}), Names(p));
  p.RemoveAll();
  EXPECT_EQ(PropertyTypes::Array, p.Type());
  EXPECT_EQ(0u, p.Count());
}

TEST(PropertyChildren, AssignmentThroughLookupFollowsTheValueModel) {
  Property p;
  p.SetChild("a", 1);
  // Assigning a whole property replaces the name as well, so the child can no longer be found as
  // "a". Assigning a plain value, as below, changes the value and leaves the name.
  p["a"] = Property("renamed", 2);
  EXPECT_EQ(NameList({"renamed"}), Names(p));
  p["renamed"] = 3;
  EXPECT_EQ(NameList({"renamed"}), Names(p));
  EXPECT_EQ(3, p["renamed"].GetInt64());
}

}  // namespace
