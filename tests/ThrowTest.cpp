/*
 * Checks what an exception carries after ZELVAN_THROW_EXCEPTION: its tags, the place of the throw
 * and, if one was added, a call stack, held either in a tag or in the what() text. Three small
 * functions do the throwing, and the tests catch the result and read it back through
 * boost::get_error_info. ThrowWrongType also stores its line in s_throwLine, so that variable has
 * meaning only after the call. The last tests carry an exception to another thread and look at the
 * thread descriptors that end a call stack.
 */
#include "Core/Interfaces/detail/Throw.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception_ptr.hpp>

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

using CallStack = boost::error_info<TagCallStack, std::string>;
using Description = boost::error_info<TagDescription, std::string>;
using PropertyName = boost::error_info<PropertyException::TagPropertyName, std::string>;
using ParseError = boost::error_info<JsonException::TagParseError, std::string>;

// The text of a plain std::exception depends on the standard library, so it is taken at run time.
const std::string kDefaultWhat = std::exception().what();
int s_throwLine = 0;

// Kept out of line so that the function has a frame of its own; inlined into a test, its name
// could be absent from the call stack the tests search.
__attribute__((noinline)) void ThrowWrongType() {
  // Names the line of the throw that follows, so the two statements must stay on adjacent lines.
  // Anything put between them breaks the location checks.
  s_throwLine = __LINE__ + 1;
  ZELVAN_THROW_EXCEPTION(AttachCallStack(WrongTypeIsRequested() << PropertyName("width")));
}

// Throws without attaching a call stack, so a test can show that the stack tag appears only on
// request.
__attribute__((noinline)) void ThrowParseError() {
  ZELVAN_THROW_EXCEPTION(JsonException() << ParseError("Parse error"));
}

__attribute__((noinline)) void ThrowEmptyName() {
  ZELVAN_THROW_EXCEPTION(AppendCallStackToWhat(std::invalid_argument("name is empty")));
}

TEST(LibraryThrow, CarriesTagsCallStackAndLocation) {
  try {
    ThrowWrongType();
    FAIL() << "nothing thrown";
  } catch (const boost::exception& e) {
    EXPECT_EQ("width", *boost::get_error_info<PropertyName>(e));
    // The lookup yields a null pointer when the tag is absent, hence the assertion before the text
    // is used.
    const std::string* stack = boost::get_error_info<CallStack>(e);
    ASSERT_NE(nullptr, stack);
    EXPECT_NE(std::string::npos, stack->find(" StackDebugInfo:"));
    EXPECT_NE(std::string::npos, stack->find("ThrowWrongType")) << *stack;
    EXPECT_NE(std::string::npos, std::string(*boost::get_error_info<boost::throw_function>(e))
                                     .find("ThrowWrongType"));
    EXPECT_STREQ(__FILE__, *boost::get_error_info<boost::throw_file>(e));
    EXPECT_EQ(s_throwLine, *boost::get_error_info<boost::throw_line>(e));
    // Thrown through the cloneable wrapper, so that it travels in an exception_ptr.
    EXPECT_NE(nullptr, dynamic_cast<const boost::exception_detail::clone_base*>(&e));
    // boost::exception does not derive from std::exception, so this casts across to the other base
    // of the thrown object. Tags leave what() unchanged.
    EXPECT_EQ(kDefaultWhat, dynamic_cast<const std::exception&>(e).what());
  }
}

TEST(LibraryThrow, CaughtAsItsClassAndItsBases) {
  EXPECT_THROW(ThrowWrongType(), WrongTypeIsRequested);
  EXPECT_THROW(ThrowWrongType(), PropertyException);
  EXPECT_THROW(ThrowWrongType(), Zelvan::Exception);
  EXPECT_THROW(ThrowWrongType(), std::exception);
}

TEST(LibraryThrow, WithoutAttachedStackCarriesOnlyItsTagsAndLocation) {
  try {
    ThrowParseError();
    FAIL() << "nothing thrown";
  } catch (const JsonException& e) {
    EXPECT_EQ(nullptr, boost::get_error_info<CallStack>(e));
    EXPECT_EQ("Parse error", *boost::get_error_info<ParseError>(e));
    EXPECT_NE(std::string::npos, std::string(*boost::get_error_info<boost::throw_function>(e))
                                     .find("ThrowParseError"));
  }
}

TEST(StandardThrow, TextIsTheMessageALineBreakAndTheCallStack) {
  try {
    ThrowEmptyName();
    FAIL() << "nothing thrown";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    EXPECT_EQ(0u, what.find("name is empty\n")) << what;
    EXPECT_NE(std::string::npos, what.find("ThrowEmptyName")) << what;
    EXPECT_NE(std::string::npos, what.find(" StackDebugInfo:\n")) << what;
    // std::invalid_argument has no Boost part of its own; the throw adds one, and that is where
    // the location is kept. The stack went into the text, so its tag must be missing.
    const auto* boostPart = dynamic_cast<const boost::exception*>(&e);
    ASSERT_NE(nullptr, boostPart);
    EXPECT_EQ(nullptr, boost::get_error_info<CallStack>(*boostPart));
    EXPECT_EQ(nullptr, boost::get_error_info<Description>(*boostPart));
    EXPECT_NE(nullptr, boost::get_error_info<boost::throw_line>(*boostPart));
  }
}

TEST(StandardThrow, EmptyMessageBeginsWithTheLineBreakAndTheSourceKeepsItsText) {
  std::logic_error original("");
  std::logic_error withStack = AppendCallStackToWhat(original);
  // The line break that separates message and stack stays even when the message is empty.
  EXPECT_EQ('\n', withStack.what()[0]);
  EXPECT_STREQ("", original.what());

  std::runtime_error named("kept");
  // The result is dropped on purpose: only the source object matters here, and it must keep its
  // text.
  AppendCallStackToWhat(named);
  EXPECT_STREQ("kept", named.what());
}

TEST(LibraryThrow, TravelsToAnotherThreadWithItsTags) {
  boost::exception_ptr carried;
  try {
    ThrowWrongType();
  } catch (...) {
    // Has to be called inside the handler, while the exception is still being handled.
    carried = boost::current_exception();
  }
  ASSERT_TRUE(carried);
  std::string name, stack;
  int line = 0;
  // Nothing may leave the thread function, since an escaping exception would end the program. A
  // wrong type is swallowed instead, and the empty name then fails below. The results are read
  // only after join().
  std::thread other([&] {
    try {
      boost::rethrow_exception(carried);
    } catch (const WrongTypeIsRequested& e) {
      name = *boost::get_error_info<PropertyName>(e);
      stack = *boost::get_error_info<CallStack>(e);
      line = *boost::get_error_info<boost::throw_line>(e);
    } catch (...) {
    }
  });
  other.join();
  EXPECT_EQ("width", name);
  EXPECT_NE(std::string::npos, stack.find("ThrowWrongType"));
  EXPECT_EQ(s_throwLine, line);
}

TEST(LibraryThrow, CallStackEndsWithTheThreadDescriptors) {
  std::string stack;
  std::thread fresh([&] {
    // Both descriptors outlive the throw, so both appear in the stack, the innermost first and
    // with the folder cut from the file name.
    StackDebugInfo::Descr outer("host/app.cpp", "Run");
    StackDebugInfo::Descr inner("host/app.cpp", "Load");
    try {
      ThrowWrongType();
    } catch (const boost::exception& e) {
      stack = *boost::get_error_info<CallStack>(e);
    }
  });
  fresh.join();
  const std::string tail = " StackDebugInfo:\napp.cpp: Load\napp.cpp: Run";
  // Without this check a shorter stack would make the subtraction below wrap around.
  ASSERT_GE(stack.size(), tail.size());
  EXPECT_EQ(tail, stack.substr(stack.size() - tail.size()));
}

}  // namespace
