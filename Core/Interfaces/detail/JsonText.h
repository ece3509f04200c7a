#pragma once

// Pieces of the JSON text form that tests reach directly.

#include <cstddef>
#include <string>
#include <string_view>

namespace Zelvan {
namespace detail {

/// Deepest nesting of objects and arrays that the reader accepts: trees built from text stay
/// shallow enough for recursive work on them (copies, comparison, printing, writing,
/// destruction) even on threads with small stacks.
constexpr int kMaxJsonDepth = 128;

/// The member name whose string value the reader turns into a Ratio.
constexpr std::string_view kFrameRateRatioKey = "frameRateRatio";

/// The number text of a finite double: "%.17g" with a full stop, and ".0" where the text would
/// otherwise read back as an integer.
std::string WriteJsonDouble(double value);

/// Longest string or name, in bytes, that the JSON form carries: RapidJSON counts string
/// lengths in 32 bits. Longer ones are refused before anything is written.
constexpr std::size_t kMaxJsonStringLength = 0xFFFFFFFFu;

/// The limit in force, kMaxJsonStringLength unless a test lowers it to reach the refusal
/// without building gigabytes of text.
std::size_t& JsonStringLengthLimit();

}  // namespace detail
}  // namespace Zelvan
