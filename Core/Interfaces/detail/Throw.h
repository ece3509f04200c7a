#pragma once

// The one way the library throws: library exceptions get the call stack as a tag, standard
// exceptions get it appended to their text, and every throw records function, file and line.

#include <string>

#include <boost/current_function.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/StackTrace.h"

namespace Zelvan {

/// Adds the calling thread's call-stack text to `e` as TagCallStack and returns `e`.
template <class E>
const E& AttachCallStack(const E& e) {
  e << boost::error_info<TagCallStack, std::string>(GetCallStack());
  return e;
}

/// A copy of the standard exception `e` whose text is e.what(), a line break and the call stack.
template <class E>
E AppendCallStackToWhat(const E& e) {
  std::string callStack = GetCallStack();
  return E(std::string(e.what()) + "\n" + callStack);
}

namespace detail {

// Records the throw location and throws a cloneable copy, so that the object is caught as its
// own class, any base, boost::exception, and travels in a boost::exception_ptr.
template <class E>
[[noreturn]] void ThrowWithLocation(const E& e, const char* function, const char* file, int line) {
  using boost::exception_detail::set_info;
  throw boost::enable_current_exception(
      set_info(set_info(set_info(boost::enable_error_info(e), boost::throw_function(function)),
                        boost::throw_file(file)),
               boost::throw_line(line)));
}

}  // namespace detail
}  // namespace Zelvan

/// Throws `x` with the current function's signature, source file and line.
#define ZELVAN_THROW_EXCEPTION(x) \
  ::Zelvan::detail::ThrowWithLocation((x), BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
