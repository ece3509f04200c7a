/*
 * Checks two ways of working on whole Property trees: walking to a node by a path of names, and
 * merging one tree into another with CopyChildrenFrom. The path tests compare addresses or change
 * values through the result, to show that a walk ends at the node itself, and they check which
 * node an exception names. The merge tests print the target afterwards and compare the text. They
 * also pin what remains in the target when a merge fails midway or when source and target overlap.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Core/Interfaces/Property.h"
#include "tests/support/PropertyErrors.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;
using namespace Zelvan::Testing;

// {a: 1, b: {c: 2}}
Property Sample() {
  Property p("root");
  p.SetChild("a", 1);
  p.SetChild("b").SetChild("c", 2);
  return p;
}

// Text is compared instead of using ==, because == sorts children by name and would miss a change
// in their order.
std::string Printed(const Property& p) {
  std::ostringstream out;
  PrintCorePropertyValue(p, 0, out, true, false);
  return out.str();
}

TEST(PropertyPath, WithoutTokensGivesThePropertyItself) {
  Property array = Sample();
  Property scalar("s", 1);
  // None of these paths holds a name, so no step is taken and even a scalar, which has no children
  // to enter, is a valid start.
  for (const char* path : {"", "/", "//"}) {
    EXPECT_EQ(&array, &array.ChildByPath(path)) << path;
    EXPECT_EQ(&scalar, &scalar.ChildByPath(path)) << path;
    EXPECT_TRUE(scalar.ChildExistsByPath(path)) << path;
  }
}

TEST(PropertyPath, DropsEmptyTokensAndKeepsBlanks) {
  Property p;
  const Property& b = p.SetChild("a").SetChild("b", 1);
  // Empty pieces between separators are skipped, so "//a//b//" is just a, then b. Blanks are part
  // of a name: " a" is found as its own child below, and "a " does not match "a".
  for (const char* path : {"a//b/", "/a/b", "a/b/", "//a//b//"}) {
    EXPECT_EQ(&b, &p.ChildByPath(path)) << path;
    EXPECT_TRUE(p.ChildExistsByPath(path)) << path;
  }
  p.SetChild(" a", 3);
  EXPECT_EQ(3, p.ChildByPath(" a").GetInt64());
  EXPECT_EQ(3, static_cast<const Property&>(p).ChildByPath("/ a/").GetInt64());
  EXPECT_FALSE(p.ChildExistsByPath("a /b"));
}

TEST(PropertyPath, EntersTheFirstOfDuplicates) {
  Property p;
  p.SetChild("a").SetChild("x", 1);
  Property second("a");
  second.SetChild("x", 2);
  // AddNamed appends a second "a", where SetChild would have reused the first. The walk enters the
  // first one, so the assignment below lands in p[0].
  p.AddNamed(second);
  EXPECT_EQ(1, p.ChildByPath("a/x").GetInt64());
  p.ChildByPath("a/x") = 5;
  EXPECT_EQ(5, p[0]["x"].GetInt64());
}

TEST(PropertyPath, ReportsTheNodeWhereTheWalkFails) {
  Property p = Sample();
  // The error names the node where the walk stood: "a" is found, but it is an Int64 and cannot be
  // asked for "b". For "b/x" that node is "b", and the missing name comes in ChildNameTag.
  const MethodIsNotApplicable belowScalar =
      Thrown<MethodIsNotApplicable>([&] { p.ChildByPath("a/b"); });
  EXPECT_EQ("operator[]", TagOf<MethodNameTag>(belowScalar));
  EXPECT_EQ("a", TagOf<PropertyNameTag>(belowScalar));
  EXPECT_EQ(PropertyTypes::Int64, TagOf<PropertyTypeTag>(belowScalar));

  const ChildNameIsNotFound missing = Thrown<ChildNameIsNotFound>([&] { p.ChildByPath("b/x"); });
  EXPECT_EQ("b", TagOf<PropertyNameTag>(missing));
  EXPECT_EQ("x", TagOf<ChildNameTag>(missing));
}

TEST(PropertyPath, NamesWithTheSeparatorAreNotReachable) {
  Property p;
  // SetChild takes the name as it is, but a path splits it into "a" and "b", so the walk already
  // fails at "a".
  p.SetChild("a/b", 1);
  EXPECT_TRUE(p.ChildExists("a/b"));
  EXPECT_EQ("a", TagOf<ChildNameTag>(Thrown<ChildNameIsNotFound>([&] { p.ChildByPath("a/b"); })));
  EXPECT_FALSE(p.ChildExistsByPath("a/b"));
  EXPECT_EQ("/", Property::SEPARATOR);
}

TEST(PropertyPath, ExistsIsFalseOnAMissingNameAndThrowsBelowAScalar) {
  Property p = Sample();
  EXPECT_TRUE(p.ChildExistsByPath("a"));
  EXPECT_TRUE(p.ChildExistsByPath("b/c"));
  // The missing "x" ends the walk with false, and "y" is never looked up. Only a step below an
  // existing scalar throws.
  EXPECT_FALSE(p.ChildExistsByPath("x/y"));
  EXPECT_FALSE(p.ChildExistsByPath("b/x"));
  const MethodIsNotApplicable e =
      Thrown<MethodIsNotApplicable>([&] { p.ChildExistsByPath("a/b"); });
  EXPECT_EQ("ChildExists", TagOf<MethodNameTag>(e));
  EXPECT_EQ("a", TagOf<PropertyNameTag>(e));

  Property scalar("s", 1);
  EXPECT_EQ(
      "ChildExists",
      TagOf<MethodNameTag>(Thrown<MethodIsNotApplicable>([&] { scalar.ChildExistsByPath("a"); })));
}

struct MergeCase {
  const char* what;
  Property target;
  Property source;
  const char* expected;  // printed form of the target afterwards
};

// Uses SetChild, which gives the copied child the key as its name, so a nested Tree called "t"
// shows up under the name from the pair.
Property Tree(std::initializer_list<std::pair<const char*, Property>> children) {
  Property p("t");
  for (const auto& child : children) p.SetChild(child.first, child.second);
  return p;
}

Property Int(long long v) { return Property("", v); }

TEST(PropertyMerge, MergesArraysNameByNameAndReplacesTheRest) {
  // Children that exist keep their place and new ones go to the end: in the first case y stays
  // before the added x, and w follows z. An empty source Array has nothing to copy into the child,
  // so the 5 stays, whereas a scalar replaces a whole Array.
  const MergeCase cases[] = {
      {"nested arrays merge", Tree({{"a", Tree({{"y", Int(2)}})}, {"z", Int(1)}}),
       Tree({{"a", Tree({{"x", Int(1)}})}, {"w", Int(3)}}),
       "t: Array\n\ta: Array\n\t\ty: 2\n\t\tx: 1\n\n\tz: 1\n\tw: 3\n"},
      {"scalar replaces an array", Tree({{"a", Tree({{"y", Int(2)}})}}), Tree({{"a", Int(7)}}),
       "t: Array\n\ta: 7\n"},
      {"empty array leaves a scalar", Tree({{"a", Int(5)}}), Tree({{"a", Tree({})}}),
       "t: Array\n\ta: 5\n"},
      {"new array is appended", Tree({{"z", Int(5)}}), Tree({{"a", Tree({{"b", Int(1)}})}}),
       "t: Array\n\tz: 5\n\ta: Array\n\t\tb: 1\n\n"},
  };
  for (const MergeCase& c : cases) {
    Property target = c.target;
    target.CopyChildrenFrom(c.source);
    EXPECT_EQ(c.expected, Printed(target)) << c.what;
  }
}

TEST(PropertyMerge, DuplicatesOfTheSourceGoIntoTheFirstTargetChild) {
  Property source;
  source.SetChild("k", 1);
  source.AddNamed(Property("k", 2));
  Property arrays;
  arrays.SetChild("a").SetChild("x", 1);
  Property secondA("a");
  secondA.SetChild("y", 2);
  arrays.AddNamed(secondA);

  Property target("t");
  // Source children are merged one after the other into the same target child, so for scalars the
  // last one wins (1, then 2), while the two Arrays named "a" add up to x and y.
  target.CopyChildrenFrom(source);
  EXPECT_EQ("t: Array\n\tk: 2\n", Printed(target));
  target.CopyChildrenFrom(arrays);
  EXPECT_EQ("t: Array\n\tk: 2\n\ta: Array\n\t\tx: 1\n\t\ty: 2\n\n", Printed(target));
}

TEST(PropertyMerge, FailsAtTheNodeThatCannotTakeChildren) {
  Property target = Tree({{"a", Int(5)}});
  const Property before = target;
  // The failing method depends on the source child: a scalar "x" is set on "a" at once and fails
  // in SetChild, while an Array "x" first asks "a" whether it has such a child and fails in
  // ChildExists.
  const MethodIsNotApplicable e = Thrown<MethodIsNotApplicable>([&] {
    target.CopyChildrenFrom(Tree({{"a", Tree({{"x", Int(1)}})}}));
  });
  EXPECT_EQ("SetChild", TagOf<MethodNameTag>(e));
  EXPECT_EQ("a", TagOf<PropertyNameTag>(e));
  EXPECT_EQ(PropertyTypes::Int64, TagOf<PropertyTypeTag>(e));
  EXPECT_EQ(Printed(before), Printed(target));

  const MethodIsNotApplicable nested = Thrown<MethodIsNotApplicable>([&] {
    target.CopyChildrenFrom(Tree({{"a", Tree({{"x", Tree({{"y", Int(1)}})}})}}));
  });
  EXPECT_EQ("ChildExists", TagOf<MethodNameTag>(nested));
  EXPECT_EQ("a", TagOf<PropertyNameTag>(nested));
}

TEST(PropertyMerge, StopsAtAFailureAndKeepsWhatWasMerged) {
  Property source("source");
  source.SetChild("first", 1);
  // There is no rollback: "first" is merged, the empty name throws, and "last" is never reached. A
  // caller that needs all or nothing must merge into a copy.
  source.SetChild("", 2);
  source.SetChild("last", 3);
  Property target("t");
  EXPECT_EQ("name is empty",
            FirstLine(InvalidArgumentText([&] { target.CopyChildrenFrom(source); })));
  EXPECT_EQ("t: Array\n\tfirst: 1\n", Printed(target));
}

TEST(PropertyMerge, SourceWithoutChildrenNeedsNoArrayTarget) {
  Property scalar("s", 1);
  // With no children to copy the target is never asked to take any, so a scalar target is fine. A
  // scalar source fails, because it cannot be iterated.
  scalar.CopyChildrenFrom(Property("empty source"));
  EXPECT_EQ(1, scalar.GetInt64());

  Property target;
  const MethodIsNotApplicable e =
      Thrown<MethodIsNotApplicable>([&] { target.CopyChildrenFrom(Property("src", 1)); });
  EXPECT_EQ("begin", TagOf<MethodNameTag>(e));
  EXPECT_EQ("src", TagOf<PropertyNameTag>(e));
}

TEST(PropertyMerge, SourceOverlappingTheTargetIsReadAsItWas) {
  // The source is the target itself, one of its descendants, or one of its ancestors.
  Property self = Sample();
  self.CopyChildrenFrom(self);
  EXPECT_EQ(Printed(Sample()), Printed(self));

  Property withDescendant = Sample();
  // SetChild on the existing "b" resets it, so c: 2 is gone and the tree is a: 1, b: {b: {c: 7}}.
  // Merging root's b into root then adds c: 7 to the outer b, while the inner b must stay as it
  // was.
  withDescendant.SetChild("b").SetChild("b").SetChild("c", 7);
  withDescendant.CopyChildrenFrom(withDescendant["b"]);
  EXPECT_EQ("root: Array\n\ta: 1\n\tb: Array\n\t\tb: Array\n\t\t\tc: 7\n\n\t\tc: 7\n\n",
            Printed(withDescendant));

  Property root("root");
  root.SetChild("x").SetChild("y", 1);
  // The source contains the target. Reading it live would find x growing while it is copied, so
  // the expected result holds x as it was before the call, {y: 1}, exactly once.
  root["x"].CopyChildrenFrom(root);
  EXPECT_EQ("root: Array\n\tx: Array\n\t\ty: 1\n\t\tx: Array\n\t\t\ty: 1\n\n\n", Printed(root));
}

}  // namespace
