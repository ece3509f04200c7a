#pragma once

// Checking that text is UTF-8 where it is kept as it is: it throws what converting it would.

#include <string>

namespace Zelvan {
namespace Core {
namespace detail {

/// Returns when `text` is well-formed UTF-8; otherwise throws utf8-cpp's exception for the
/// first malformed sequence, as WstringFromUtf8 would. Builds no converted text.
void ValidateUtf8(const std::string& text);

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
