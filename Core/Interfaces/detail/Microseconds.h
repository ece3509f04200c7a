#pragma once

#include <boost/chrono/duration.hpp>

namespace Zelvan {
namespace Core {
namespace detail {

/// Whole microseconds in `elapsed`, truncated toward zero.
inline long long WholeMicroseconds(boost::chrono::nanoseconds elapsed) {
  return elapsed.count() / 1000;
}

}  // namespace detail
}  // namespace Core
}  // namespace Zelvan
