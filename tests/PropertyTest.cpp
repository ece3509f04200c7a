/*
 * Exercises Property, a named value that holds either one scalar or an Array of child properties,
 * through construction, reads, assignment, copying, moving, swapping and release. Many tests start
 * from the same small tree, change or copy it, and compare the result with a freshly built tree of
 * the expected name. Failed reads are caught as exception objects, whose attached tags are then
 * compared with the expected name and types. The last tests build very deep trees on the normal
 * stack and drop them on a small one, so release must not recurse per level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/exception/diagnostic_information.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Core/Interfaces/Property.h"
#include "tests/support/PropertyErrors.h"
#include "tests/support/SmallStack.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;
using Ratio = boost::rational<long long>;

// Count() is 3 for this tree, because "d" hangs below "c": SetChild returns the child it set, so
// the chained call goes one level down. Changing the shape breaks the tests that expect 3
// children, "two" under "b" or 4.0 under "c"/"d".
Property ArrayWithThreeChildren(const std::string& name) {
  Property p(name);
  p.SetChild("a", 1);
  p.SetChild("b", std::string("two"));
  p.SetChild("c").SetChild("d", 4.0);
  return p;
}

TEST(PropertyConstruction, GivesTheTypeOfItsValue) {
  struct Case {
    const char* what;
    Property property;
    PropertyTypes type;
    // A name alone makes an Array non-empty, and a String counts as non-empty even when both its
    // name and its text are empty.
    bool isEmpty;
  };
  // The three integer widths share the one Int64 type. C text needs an overload of its own, since
  // the language prefers converting a pointer to bool over building a std::string.
  const Case cases[] = {
      {"default", Property(), PropertyTypes::Array, true},
      {"name only", Property("x"), PropertyTypes::Array, false},
      {"empty text", Property("", std::string()), PropertyTypes::String, false},
      {"moved text", Property("s", std::string("abc")), PropertyTypes::String, false},
      {"C text", Property("s", "abc"), PropertyTypes::String, false},
      {"ratio", Property("r", Ratio(1, 2)), PropertyTypes::Ratio, false},
      {"int", Property("i", -5), PropertyTypes::Int64, false},
      {"long", Property("i", -5L), PropertyTypes::Int64, false},
      {"long long", Property("i", -5LL), PropertyTypes::Int64, false},
      {"double", Property("d", 0.5), PropertyTypes::Double, false},
      {"bool", Property("b", false), PropertyTypes::Bool, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.type, c.property.Type()) << c.what;
    EXPECT_EQ(c.isEmpty, c.property.IsEmpty()) << c.what;
  }
}

TEST(PropertyConstruction, KeepsValuesExactly) {
  EXPECT_EQ(-5, Property("i", -5).GetInt64());
  EXPECT_EQ(std::numeric_limits<long long>::min(),
            Property("i", std::numeric_limits<long long>::min()).GetInt64());
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(Property("d", std::nan("")).GetDouble()));
  EXPECT_EQ(-std::numeric_limits<double>::infinity(),
            Property("d", -std::numeric_limits<double>::infinity()).GetDouble());
  // A std::string carries its length, so the embedded null and the "b" after it survive; the C
  // text on the next line ends at its first null and gives just "a".
  EXPECT_EQ(std::string("a\0b", 3), Property("s", std::string("a\0b", 3)).GetString());
  EXPECT_EQ("a", Property("s", "a\0b").GetString());
  // boost::rational reduces to lowest terms, so 6/4 is held as 3/2.
  EXPECT_EQ(Ratio(3, 2), Property("r", Ratio(6, 4)).GetRatio());
  EXPECT_TRUE(Property("b", true).GetBool());
  EXPECT_EQ("name", Property("name", 1).Name());
}

TEST(PropertyGetValue, NarrowsTheIntegerWithoutRangeCheck) {
  // The conversion keeps the low bits: 300 - 256 = 44 for unsigned char. With a 32-bit int,
  // 4294967303 is 2^32 + 7 and gives 7, while 4294967295 has its low 32 bits set and gives -1.
  // Callers that need a range check must do it themselves.
  EXPECT_EQ(44, GetValue<unsigned char>(Property("v", 300)));
  EXPECT_EQ(7, GetValue<int>(Property("v", 4294967303LL)));
  EXPECT_EQ(-1, GetValue<int>(Property("v", 4294967295LL)));
  EXPECT_EQ(4294967295u, GetValue<unsigned int>(Property("v", -1)));
  EXPECT_EQ(1LL << 40, GetValue<long long>(Property("v", 1LL << 40)));
}

TEST(PropertyGetValue, ReadsEachScalarThroughItsGetter) {
  EXPECT_EQ(2.5, GetValue<double>(Property("v", 2.5)));
  EXPECT_TRUE(GetValue<bool>(Property("v", true)));
  EXPECT_EQ("text", GetValue<std::string>(Property("v", "text")));
  // Text is the one type that is parsed into a ratio on reading; an Int64 is refused, as the last
  // check shows, and a Double is not turned into an integer either.
  EXPECT_EQ(Ratio(3, 2), GetValue<Ratio>(Property("v", "6/4")));
  EXPECT_THROW(GetValue<int>(Property("v", 1.0)), WrongTypeIsRequested);
  EXPECT_THROW(GetValue<Ratio>(Property("v", 1)), WrongTypeIsRequested);
}

TEST(PropertyGetters, WrongTypeCarriesBothTypesAndLeavesThePropertyAlone) {
  struct Case {
    const char* what;
    Property property;
    // The result of the getter is dropped, as each row is expected to throw.
    std::function<void(const Property&)> get;
    PropertyTypes requested;
  };
  const Case cases[] = {
      {"GetDouble of Int64", Property("p", 1), [](const Property& p) { p.GetDouble(); },
       PropertyTypes::Double},
      {"GetInt64 of Bool", Property("p", true), [](const Property& p) { p.GetInt64(); },
       PropertyTypes::Int64},
      {"GetInt64 of Double", Property("p", 1.0), [](const Property& p) { p.GetInt64(); },
       PropertyTypes::Int64},
      {"GetBool of String", Property("p", "1"), [](const Property& p) { p.GetBool(); },
       PropertyTypes::Bool},
      {"GetString of Ratio", Property("p", Ratio(1, 2)), [](const Property& p) { p.GetString(); },
       PropertyTypes::String},
      {"GetRatio of Int64", Property("p", 2), [](const Property& p) { p.GetRatio(); },
       PropertyTypes::Ratio},
      {"GetRatio of non-ratio text", Property("p", "29.97"),
       [](const Property& p) { p.GetRatio(); }, PropertyTypes::Ratio},
      {"GetString of Array", Property("p"), [](const Property& p) { p.GetString(); },
       PropertyTypes::String},
  };
  for (const Case& c : cases) {
    const Property before = c.property;
    const WrongTypeIsRequested e = Thrown<WrongTypeIsRequested>([&] { c.get(c.property); });
    EXPECT_EQ("p", TagOf<PropertyNameTag>(e)) << c.what;
    // The type tag holds what the property has, and the requested tag what the getter wanted. A
    // missing tag would compare unequal and fail the check.
    EXPECT_EQ(c.property.Type(), TagOf<PropertyTypeTag>(e)) << c.what;
    EXPECT_EQ(c.requested, TagOf<RequestedTypeTag>(e)) << c.what;
    // With no stack tag, value_or gives an empty string, the search finds nothing, and the check
    // fails instead of reading an absent value.
    EXPECT_NE(std::string::npos, TagOf<CallStackTag>(e).value_or("").find(" StackDebugInfo:"))
        << c.what;
    EXPECT_NE(std::string::npos, ThrowFile(e).find("Core/Interfaces/Property.cpp")) << c.what;
    EXPECT_EQ(c.property.Type(), before.Type()) << c.what;
  }
}

TEST(PropertyGetters, DiagnosticTextShowsTypeCodesAsNumbers) {
  const WrongTypeIsRequested e = Thrown<WrongTypeIsRequested>([] { Property("p").GetBool(); });
  const std::string text = boost::diagnostic_information(e);
  // A property built from a name alone is an Array, printed as 6, and GetBool asks for Bool,
  // printed as 1. Renumbering PropertyTypes changes this text.
  EXPECT_NE(std::string::npos, text.find("TagPropertyType*] = 6")) << text;
  EXPECT_NE(std::string::npos, text.find("TagRequestedType*] = 1")) << text;
  EXPECT_NE(std::string::npos, ThrowFunction(e).find("GetBool"));
}

TEST(PropertyGetters, RatioOfTextParsesOrRefuses) {
  EXPECT_EQ(Ratio(30000, 1001), Property("r", "30000/1001").GetRatio());
  EXPECT_EQ(Ratio(3, 2), Property("r", "6/4").GetRatio());
  const WrongTypeIsRequested e =
      Thrown<WrongTypeIsRequested>([] { Property("r", "29.97").GetRatio(); });
  EXPECT_EQ(PropertyTypes::String, TagOf<PropertyTypeTag>(e));
  EXPECT_EQ(PropertyTypes::Ratio, TagOf<RequestedTypeTag>(e));
  // "1/0" has the form of a ratio, so it fails on its zero denominator with boost::bad_rational,
  // not with WrongTypeIsRequested. Code reading ratios from text has to expect both.
  EXPECT_THROW(Property("r", "1/0").GetRatio(), boost::bad_rational);
}

TEST(PropertyAssignment, ScalarReplacesTypeAndChildrenButKeepsTheName) {
  const std::vector<std::pair<std::function<void(Property&)>, PropertyTypes>> assignments = {
      {[](Property& p) { p = 5; }, PropertyTypes::Int64},
      {[](Property& p) { p = 5L; }, PropertyTypes::Int64},
      {[](Property& p) { p = 5LL; }, PropertyTypes::Int64},
      {[](Property& p) { p = 0.5; }, PropertyTypes::Double},
      {[](Property& p) { p = true; }, PropertyTypes::Bool},
      {[](Property& p) { p = "text"; }, PropertyTypes::String},
      {[](Property& p) { p = std::string("text"); }, PropertyTypes::String},
      {[](Property& p) { p = Ratio(1, 3); }, PropertyTypes::Ratio},
  };
  // Each assignment gets a fresh tree. Going back to Array afterwards must not bring the old
  // children back.
  for (const auto& assignment : assignments) {
    Property p = ArrayWithThreeChildren("keep");
    assignment.first(p);
    EXPECT_EQ(assignment.second, p.Type());
    EXPECT_EQ("keep", p.Name());
    p.SetArrayType();
    EXPECT_EQ(0u, p.Count());
  }
  Property p = ArrayWithThreeChildren("keep");
  p = 5;
  EXPECT_EQ(5, p.GetInt64());
  p = "abc";
  EXPECT_EQ("abc", p.GetString());
}

// The assigned text is read from a child that the same assignment drops, so the operator must
// secure the text before it releases the children. The second half does the same through a raw
// character pointer.
TEST(PropertyAssignment, TextMayComeFromAnOwnChild) {
  Property p = ArrayWithThreeChildren("p");
  p = p["b"].GetString();
  EXPECT_EQ("two", p.GetString());
  Property q = ArrayWithThreeChildren("q");
  q = q["b"].GetString().c_str();
  EXPECT_EQ("two", q.GetString());
}

TEST(PropertyAssignment, WholeCopyTakesTheNameAndIsDeep) {
  Property a("a", 1);
  const Property b = ArrayWithThreeChildren("b");
  // Unlike assigning a scalar or calling CopyDataFrom, assigning a whole Property replaces the
  // name too.
  a = b;
  EXPECT_EQ("b", a.Name());
  EXPECT_EQ(b, a);
  // Writing 9.0 into the copy must leave 4.0 in the source, which holds only if nested children
  // are duplicated and not shared.
  a["c"]["d"] = 9.0;
  EXPECT_EQ(4.0, b["c"]["d"].GetDouble());

  Property self = ArrayWithThreeChildren("self");
  const Property& alias = self;
  self = alias;
  EXPECT_EQ(ArrayWithThreeChildren("self"), self);
}

TEST(PropertyCopyDataFrom, KeepsTheOwnNameAndTakesTypeValueAndChildren) {
  Property a("a", 1);
  a.CopyDataFrom(ArrayWithThreeChildren("b"));
  EXPECT_EQ("a", a.Name());
  EXPECT_EQ(ArrayWithThreeChildren("a"), a);

  Property self = ArrayWithThreeChildren("self");
  self.CopyDataFrom(self);
  EXPECT_EQ(ArrayWithThreeChildren("self"), self);
}

TEST(PropertyCopyDataFrom, FromAnOwnDescendantCopiesItBeforeReleasingIt) {
  Property p = ArrayWithThreeChildren("p");
  // "c" now holds "d" and "e", so after the copy p has these 2 children in place of its former 3.
  // The source lives inside p, and releasing p's children before copying would destroy it midway.
  p["c"].SetChild("e").SetChild("f", "deep");
  p.CopyDataFrom(p["c"]);
  EXPECT_EQ("p", p.Name());
  EXPECT_EQ(2u, p.Count());
  EXPECT_EQ(4.0, p["d"].GetDouble());
  EXPECT_EQ("deep", p.ChildByPath("e/f").GetString());

  Property q = ArrayWithThreeChildren("q");
  q.CopyDataFrom(q["b"]);
  EXPECT_EQ("two", q.GetString());
}

TEST(PropertyMove, ConstructionLeavesTheSourceBareWithItsTypeCode) {
  Property a("a", 7);
  Property b(std::move(a));
  EXPECT_EQ(7, b.GetInt64());
  EXPECT_EQ("a", b.Name());
  // A move takes the name and the value but leaves the type code, so the source still reports
  // Int64 while holding nothing. Reading or copying it then throws boost::bad_any_cast until a new
  // value is assigned.
  EXPECT_EQ(PropertyTypes::Int64, a.Type());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ("", a.Name());
  EXPECT_THROW(a.GetInt64(), boost::bad_any_cast);
  EXPECT_THROW(Property copy(a), boost::bad_any_cast);
  EXPECT_THROW(b.CopyDataFrom(a), boost::bad_any_cast);
  // The failed CopyDataFrom must leave its target untouched, so the copy has to succeed before the
  // old value is given up.
  EXPECT_EQ(7, b.GetInt64());
  a = 3;
  EXPECT_EQ(3, a.GetInt64());

  Property array = ArrayWithThreeChildren("array");
  Property taken(std::move(array));
  EXPECT_EQ(3u, taken.Count());
  // With its name and children gone, a moved-from Array looks like a default-constructed one.
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(0u, array.Count());
}

TEST(PropertyMove, AssignmentExchangesEverything) {
  Property a = ArrayWithThreeChildren("a");
  Property b("b", 2.5);
  // Move assignment swaps the two objects, so the old tree of a, with its name, lives on in b
  // until b is changed or destroyed.
  a = std::move(b);
  EXPECT_EQ("b", a.Name());
  EXPECT_EQ(2.5, a.GetDouble());
  EXPECT_EQ("a", b.Name());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(ArrayWithThreeChildren("a"), b);
}

TEST(PropertySwap, ExchangesWholeAndIgnoresItself) {
  Property a("a", 1);
  Property b = ArrayWithThreeChildren("b");
  swap(a, b);
  EXPECT_EQ("b", a.Name());
  EXPECT_EQ(3u, a.Count());
  EXPECT_EQ("a", b.Name());
  EXPECT_EQ(1, b.GetInt64());
  a.Swap(a);
  EXPECT_EQ(ArrayWithThreeChildren("b"), a);

  std::vector<Property> list = {Property("c", 3), Property("a", 1), Property("b", 2)};
  // Sorting moves and exchanges whole elements, so each value must travel with its name: a, b, c
  // end up holding 1, 2, 3, which is i + 1.
  std::sort(list.begin(), list.end(),
            [](const Property& x, const Property& y) { return x.Name() < y.Name(); });
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(static_cast<long long>(i + 1), list[i].GetInt64());
  }
}

TEST(PropertyTypeChange, EmptyAndSetArrayTypeDropTheChildren) {
  Property p = ArrayWithThreeChildren("p");
  p.SetArrayType();
  EXPECT_EQ(PropertyTypes::Array, p.Type());
  EXPECT_EQ(0u, p.Count());
  EXPECT_EQ("p", p.Name());

  Property e = ArrayWithThreeChildren("e");
  e.Empty();
  EXPECT_EQ(PropertyTypes::Empty, e.Type());
  // An Empty property counts as empty despite its name, while a named Array does not.
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ("e", e.Name());
  const std::function<void()> getters[] = {
      [&] { e.GetBool(); },   [&] { e.GetDouble(); }, [&] { e.GetInt64(); },
      [&] { e.GetString(); }, [&] { e.GetRatio(); },
  };
  for (const auto& get : getters) {
    EXPECT_EQ(PropertyTypes::Empty, TagOf<PropertyTypeTag>(Thrown<WrongTypeIsRequested>(get)));
  }
  e.SetArrayType();
  EXPECT_EQ(0u, e.Count());
}

TEST(PropertyLifetime, DerivedClassesAreDestroyedThroughThePropertyPointer) {
  struct Tracked : Property {
    explicit Tracked(bool* destroyed) : Property("t"), destroyed(destroyed) {}
    // Deleting through a Property pointer reaches this destructor only because the base destructor
    // is virtual. The flag lives outside the object, so it can still be read after the delete.
    ~Tracked() override { *destroyed = true; }
    bool* destroyed;
  };
  bool destroyed = false;
  Property* p = new Tracked(&destroyed);
  delete p;
  EXPECT_TRUE(destroyed);
}

// A chain `depth` Arrays deep, each level also holding a scalar, built without recursion.
std::unique_ptr<Property> DeepChain(int depth) {
  auto root = std::make_unique<Property>("root");
  Property* last = root.get();
  for (int level = 0; level < depth; ++level) {
    last->SetChild("leaf", level);
    // The pointer to the new child is taken after the last addition to its parent, so no later
    // insertion there can move the child while it is in use.
    last = &last->AddNamed(Property("next"));
  }
  return root;
}

// 256 KiB is far too small a stack for one frame per level of a deep tree.
TEST(PropertyLifetime, DroppingAVeryDeepTreeNeedsNoStackPerLevel) {
  // 262144 bytes for 100000 levels is under 3 bytes a level, so recursion cannot fit. In the last
  // row the old chain is swapped into the temporary, which dies at the end of that statement,
  // still on the small stack.
  const std::pair<const char*, std::function<void(std::unique_ptr<Property>&)>> drops[] = {
      {"destructor", [](std::unique_ptr<Property>& p) { p.reset(); }},
      {"RemoveAll", [](std::unique_ptr<Property>& p) { p->RemoveAll(); }},
      {"Empty", [](std::unique_ptr<Property>& p) { p->Empty(); }},
      {"scalar assignment", [](std::unique_ptr<Property>& p) { *p = 5; }},
      {"assignment", [](std::unique_ptr<Property>& p) { *p = Property("other"); }},
  };
  for (const auto& drop : drops) {
    std::unique_ptr<Property> tree = DeepChain(100000);
    Testing::RunOnStackOf(256 * 1024, [&] { drop.second(tree); });
    // The destructor row leaves a null pointer, and the Empty and scalar rows leave a type other
    // than Array, so the child count is checked only where an Array remains.
    if (tree && tree->Type() == PropertyTypes::Array) {
      EXPECT_EQ(0u, tree->Count()) << drop.first;
    }
  }
}

}  // namespace
