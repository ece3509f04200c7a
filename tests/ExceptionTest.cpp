/*
 * Pins down how the exception classes behave as carriers of Boost error tags. The tests check
 * which handlers catch which thrown class, which tags a fresh object holds, and what copying,
 * moving and self-assignment do to them. Tags are streamed in with operator<< and read back with
 * get_error_info, which returns a null pointer for an absent tag. The aliases below must name the
 * same tag and value types as the library, or the lookup would miss tags the library attached
 * itself.
 */
#include "Core/Interfaces/Exception.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

using Description = boost::error_info<TagDescription, std::string>;
using CallStack = boost::error_info<TagCallStack, std::string>;
using BlockSize = boost::error_info<MemoryException::TagBlockSize, unsigned long long>;
using PropertyName = boost::error_info<PropertyException::TagPropertyName, std::string>;
using ChildCount = boost::error_info<PropertyException::TagChildCount, unsigned long long>;
using ChildIndex = boost::error_info<PropertyException::TagRequestedChildIndex, unsigned long long>;
using PropertyType = boost::error_info<PropertyException::TagPropertyType, PropertyTypes>;

// The text of what() is implementation-defined, so it is taken from the standard library at run
// time.
const std::string kDefaultWhat = std::exception().what();

// MemoryException has no default constructor; give the probe one.
struct TestMemoryException : MemoryException {
  // Objects of this class therefore start out with a Description of "x", which a later Description
  // replaces.
  TestMemoryException() : MemoryException("x", 1) {}
};

// Which handlers catch a thrown object: each probe reports whether a handler of its type matched.
template <class Thrown, class Handler>
bool Catches() {
  // Thrown needs a default constructor. The handler takes a reference, so a class derived from
  // Handler matches too, and the catch-all turns a mismatch into false instead of letting the
  // exception escape.
  try {
    throw Thrown();
  } catch (const Handler&) {
    return true;
  } catch (...) {
    return false;
  }
}

TEST(ExceptionFamily, HandlersForEveryBaseCatchTheirDescendants) {
  // The inner parentheses shield the comma between the template arguments from the macro.
  EXPECT_TRUE((Catches<IONotReadyException, IOException>()));
  EXPECT_TRUE((Catches<IONotReadyException, CoreException>()));
  EXPECT_TRUE((Catches<IONotReadyException, Zelvan::Exception>()));
  EXPECT_TRUE((Catches<IONotReadyException, std::exception>()));
  EXPECT_TRUE((Catches<IONotReadyException, boost::exception>()));
  EXPECT_TRUE((Catches<NotEnoughResource, ComputingResourceException>()));
  EXPECT_TRUE((Catches<NotEnoughResource, CoreException>()));
  EXPECT_TRUE((Catches<NotEnoughResource, boost::exception>()));
  for (bool caught : {Catches<ChildNameIsNotFound, PropertyException>(),
                      Catches<ComparedPropertiesHaveDifferentTypes, PropertyException>(),
                      Catches<IndexIsOutOfBound, PropertyException>(),
                      Catches<MethodIsNotApplicable, PropertyException>(),
                      Catches<WrongTypeIsRequested, PropertyException>(),
                      Catches<JsonException, CoreException>(),
                      Catches<TestMemoryException, std::exception>()}) {
    EXPECT_TRUE(caught);
  }
}

TEST(ExceptionFamily, HandlersForUnrelatedClassesDoNotCatch) {
  EXPECT_FALSE((Catches<MethodIsNotApplicable, JsonException>()));
  EXPECT_FALSE((Catches<MethodIsNotApplicable, IOException>()));
  // Matching goes one way only: a thrown base object does not reach a handler for a class derived
  // from it.
  EXPECT_FALSE((Catches<IOException, IONotReadyException>()));
  EXPECT_FALSE((Catches<CoreException, PropertyException>()));
  EXPECT_FALSE((Catches<JsonException, PropertyException>()));
}

TEST(ExceptionFamily, DefaultObjectCarriesNoTagsAndTheDefaultWhat) {
  WrongTypeIsRequested e;
  EXPECT_EQ(nullptr, boost::get_error_info<CallStack>(e));
  EXPECT_EQ(nullptr, boost::get_error_info<Description>(e));
  EXPECT_EQ(nullptr, boost::get_error_info<PropertyName>(e));
  EXPECT_EQ(nullptr, boost::get_error_info<PropertyType>(e));
  EXPECT_EQ(kDefaultWhat, e.what());
  // The throw location is added by Boost's throwing helpers, so an object that was merely
  // constructed has none.
  EXPECT_EQ(nullptr, boost::get_error_info<boost::throw_function>(e));
}

TEST(ExceptionFamily, MemoryExceptionCarriesDescriptionAndBlockSizeEvenWhenEmpty) {
  MemoryException e("", 0);
  // An empty text and a size of zero are still attached as tags, so the lookups give pointers to
  // empty values, not null. The assertion comes first because the next line dereferences the
  // pointer.
  ASSERT_NE(nullptr, boost::get_error_info<Description>(e));
  EXPECT_EQ("", *boost::get_error_info<Description>(e));
  ASSERT_NE(nullptr, boost::get_error_info<BlockSize>(e));
  EXPECT_EQ(0u, *boost::get_error_info<BlockSize>(e));
  EXPECT_EQ(nullptr, boost::get_error_info<CallStack>(e));

  // 2^40 does not fit in 32 bits; a size narrowed on the way would read back as 0.
  MemoryException big("block", 1ull << 40);
  EXPECT_EQ("block", *boost::get_error_info<Description>(big));
  EXPECT_EQ(1ull << 40, *boost::get_error_info<BlockSize>(big));
  EXPECT_TRUE((Catches<TestMemoryException, CoreException>()));
}

TEST(ExceptionFamily, MoveLeavesTheSourceWithItsTagsAndSharesThem) {
  IndexIsOutOfBound source;
  source << PropertyName("root") << ChildCount(2) << ChildIndex(5);
  // Both objects are checked afterwards: the move has to act like a copy that shares the tags, so
  // code still holding the source can go on reading them.
  IndexIsOutOfBound moved(std::move(source));
  for (const IndexIsOutOfBound* e : {&source, &moved}) {
    ASSERT_NE(nullptr, boost::get_error_info<PropertyName>(*e));
    EXPECT_EQ("root", *boost::get_error_info<PropertyName>(*e));
    EXPECT_EQ(2u, *boost::get_error_info<ChildCount>(*e));
    EXPECT_EQ(5u, *boost::get_error_info<ChildIndex>(*e));
  }
}

TEST(ExceptionFamily, AssignmentSharesTheSourceTags) {
  ChildNameIsNotFound a;
  a << PropertyName("a");
  ChildNameIsNotFound b;
  b << PropertyName("b") << Description("only in b");
  // Assignment replaces the whole set of tags and does not merge: the name "a" is gone, and a
  // gains a description it never had.
  a = b;
  EXPECT_EQ("b", *boost::get_error_info<PropertyName>(a));
  EXPECT_EQ("only in b", *boost::get_error_info<Description>(a));
}

// Empty on purpose: it only gives the typed tests a fixture for each class in the list below.
template <class E>
class ExceptionSelfAssignment : public ::testing::Test {};

using EveryClass = ::testing::Types<
    Zelvan::Exception, CoreException, IOException, IONotReadyException, TestMemoryException,
    JsonException, PropertyException, ChildNameIsNotFound, ComparedPropertiesHaveDifferentTypes,
    IndexIsOutOfBound, MethodIsNotApplicable, WrongTypeIsRequested, ComputingResourceException,
    NotEnoughResource>;
// Each listed class must be default-constructible, which is why TestMemoryException stands in for
// MemoryException. The list has its own alias because its commas would split the macro's
// arguments.
TYPED_TEST_SUITE(ExceptionSelfAssignment, EveryClass);

// The object is the only holder of its tags: nothing else keeps the container alive.
TYPED_TEST(ExceptionSelfAssignment, LeavesTheOnlyHolderOfItsTagsUnchanged) {
  TypeParam e;
  // Description goes into the reference-counted tag container, while Boost keeps function, file
  // and line as plain members of the exception. Both kinds have to survive the assignment.
  e << Description("alone") << boost::throw_function("f()") << boost::throw_file("f.cpp")
    << boost::throw_line(7);
  // Assigning through a reference avoids the compiler's warning about plain self-assignment.
  TypeParam& alias = e;
  // An assignment that released the old container before taking hold of the new one would destroy
  // the tags here, since both are the same container with a single holder.
  e = alias;
  EXPECT_EQ("alone", *boost::get_error_info<Description>(e));
  // Reading e after this move is deliberate: moving an object onto itself has to leave its tags in
  // place.
  e = std::move(alias);
  ASSERT_NE(nullptr, boost::get_error_info<Description>(e));
  EXPECT_EQ("alone", *boost::get_error_info<Description>(e));
  EXPECT_STREQ("f()", *boost::get_error_info<boost::throw_function>(e));
  EXPECT_STREQ("f.cpp", *boost::get_error_info<boost::throw_file>(e));
  EXPECT_EQ(7, *boost::get_error_info<boost::throw_line>(e));
  EXPECT_EQ(kDefaultWhat, e.what());
}

TEST(ExceptionFamily, WhatStaysTheDefaultTextAfterTagsAreAdded) {
  PropertyException e;
  // Tags travel beside the message: a streamed description can be read through get_error_info but
  // never shows up in what().
  e << Description("Wrong property type") << PropertyType(Array);
  EXPECT_EQ(kDefaultWhat, e.what());
  EXPECT_EQ(Array, *boost::get_error_info<PropertyType>(e));
}

TEST(ExceptionFamily, DiagnosticTextShowsTypeCodesAsNumbers) {
  PropertyException e;
  e << PropertyType(Array);
  // Only the value part of the line is matched, because the tag's printed type name depends on the
  // compiler.
  EXPECT_NE(std::string::npos, boost::diagnostic_information(e).find("= 6"));
}

}  // namespace
