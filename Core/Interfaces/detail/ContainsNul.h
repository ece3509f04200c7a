#pragma once

// The check before a text reaches a system call that takes a C string: such a call would stop
// at the first NUL and act on something else.

#include <string>

namespace Zelvan {
namespace Core {
namespace detail {

/// Whether `text` holds a NUL character anywhere.
inline bool ContainsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
