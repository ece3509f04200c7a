#pragma once

// Reading the tags of the property exceptions in tests.

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/detail/PropertyErrorInfo.h"

namespace Zelvan {
namespace Testing {

using CallStackTag = detail::CallStackInfo;
using DescriptionTag = detail::DescriptionInfo;
using PropertyNameTag = detail::PropertyNameInfo;
using PropertyTypeTag = detail::PropertyTypeInfo;
using RequestedTypeTag = detail::RequestedTypeInfo;
using OtherTypeTag = detail::OtherTypeInfo;
using MethodNameTag = detail::MethodNameInfo;
using ChildNameTag = detail::ChildNameInfo;
using ChildCountTag = detail::ChildCountInfo;
using ChildIndexTag = detail::ChildIndexInfo;
using ParseErrorTag = detail::ParseErrorInfo;

/// The exception of class E that `action` throws; a test failure when it throws none.
template <class E, class Action>
E Thrown(Action&& action) {
  try {
    action();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "nothing of the expected class was thrown";
  return E();
}

/// The text of the std::invalid_argument that `action` throws; a test failure when none.
template <class Action>
std::string InvalidArgumentText(Action&& action) {
  try {
    action();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  ADD_FAILURE() << "no std::invalid_argument was thrown";
  return "";
}

/// The first line of a text.
inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

/// The value of a tag, or nothing when the exception does not carry it.
template <class Info>
std::optional<typename Info::value_type> TagOf(const boost::exception& e) {
  const typename Info::value_type* value = boost::get_error_info<Info>(e);
  if (value == nullptr) return std::nullopt;
  return *value;
}

/// The source file a throw recorded, or the empty text.
inline std::string ThrowFile(const boost::exception& e) {
  const char* const* file = boost::get_error_info<boost::throw_file>(e);
  return file != nullptr ? *file : "";
}

/// The function signature a throw recorded, or the empty text.
inline std::string ThrowFunction(const boost::exception& e) {
  const char* const* function = boost::get_error_info<boost::throw_function>(e);
  return function != nullptr ? *function : "";
}

}  // namespace Testing
}  // namespace Zelvan
