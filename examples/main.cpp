// A small host of the library: it uses only the installed headers and the shared library.

#include <iostream>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/StackTrace.h"

namespace {

using CallStack = boost::error_info<Zelvan::TagCallStack, std::string>;
using Description = boost::error_info<Zelvan::TagDescription, std::string>;

[[noreturn]] __attribute__((noinline)) void OpenDevice(const std::string& name) {
  // A host reports its own failures with the library's exceptions and call-stack text.
  BOOST_THROW_EXCEPTION(Zelvan::Core::IONotReadyException()
                        << Description("device '" + name + "' is not ready")
                        << CallStack(Zelvan::GetCallStack()));
}

__attribute__((noinline)) void StartCapture() {
  Zelvan::Core::StackDebugInfo::Descr marker(__FILE__, "StartCapture");
  OpenDevice("camera0");
}

}  // namespace

int main() {
  Zelvan::Core::StackDebugInfo::Descr marker(__FILE__, "main");
  try {
    StartCapture();
  } catch (const Zelvan::Core::IOException& e) {
    std::cout << "Caught an input/output error.\n" << boost::diagnostic_information(e) << '\n';
    const std::string* stack = boost::get_error_info<CallStack>(e);
    return stack != nullptr && stack->find(" StackDebugInfo:") != std::string::npos ? 0 : 1;
  }
  return 1;
}
