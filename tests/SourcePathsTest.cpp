// The library's sources are named from the source root wherever a host sees them, whatever folder
// the library was built in.

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <string>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/Property.h"
#include "Core/Interfaces/StackTrace.h"

namespace {

TEST(SourcePaths, ThrowLocationNamesTheLibrarySourceFromTheSourceRoot) {
  try {
    Zelvan::Core::Property("p", 1).GetString();
    FAIL() << "nothing was thrown";
  } catch (const Zelvan::Core::PropertyException& e) {
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_NE(nullptr, file);
    EXPECT_STREQ("Core/Interfaces/Property.cpp", *file);
  }
}

TEST(SourcePaths, CallStackNamesLibrarySourcesFromTheSourceRoot) {
  const std::string stack = Zelvan::GetCallStack();
  EXPECT_NE(std::string::npos, stack.find(" Core/Interfaces/StackTrace.cpp:")) << stack;
  EXPECT_EQ(std::string::npos, stack.find(ZELVAN_SOURCE_DIR "/Core/")) << stack;
}

}  // namespace
