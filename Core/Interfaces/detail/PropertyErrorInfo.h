#pragma once

// The error-info types that the property tree and its JSON reader attach to their exceptions.

#include <boost/exception/info.hpp>
#include <string>

#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/PropertyTypes.h"

namespace Zelvan {
namespace detail {

using Core::PropertyException;
using CallStackInfo = boost::error_info<TagCallStack, std::string>;
using DescriptionInfo = boost::error_info<TagDescription, std::string>;
using PropertyNameInfo = boost::error_info<PropertyException::TagPropertyName, std::string>;
using PropertyTypeInfo = boost::error_info<PropertyException::TagPropertyType, PropertyTypes>;
using RequestedTypeInfo = boost::error_info<PropertyException::TagRequestedType, PropertyTypes>;
using OtherTypeInfo = boost::error_info<PropertyException::TagOtherPropertyType, PropertyTypes>;
using MethodNameInfo = boost::error_info<PropertyException::TagMethodName, std::string>;
using ChildNameInfo = boost::error_info<PropertyException::TagRequestedChildName, std::string>;
using ChildCountInfo = boost::error_info<PropertyException::TagChildCount, unsigned long long>;
using ChildIndexInfo =
    boost::error_info<PropertyException::TagRequestedChildIndex, unsigned long long>;
using ParseErrorInfo = boost::error_info<Core::JsonException::TagParseError, std::string>;

}  // namespace detail
}  // namespace Zelvan
