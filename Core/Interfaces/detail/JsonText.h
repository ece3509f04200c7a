#pragma once

// Pieces of the JSON text form that tests reach directly.

#include <string>

namespace Zelvan {
namespace detail {

/// Deepest nesting of objects and arrays that the reader accepts: trees built from text stay
/// shallow enough for recursive work on them (copies, comparison, printing, writing,
/// destruction) even on threads with small stacks.
constexpr int kMaxJsonDepth = 128;

/// The number text of a finite double: "%.17g" with a full stop, and ".0" where the text would
/// otherwise read back as an integer.
std::string WriteJsonDouble(double value);

}  // namespace detail
}  // namespace Zelvan
