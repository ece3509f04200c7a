#pragma once

#include <cstddef>
#include <functional>

namespace Zelvan {
namespace Testing {

/// Runs `work` on a thread of its own with a stack of `bytes`, and waits for it; an exception
/// escaping `work` is a test failure.
void RunOnStackOf(std::size_t bytes, const std::function<void()>& work);

}  // namespace Testing
}  // namespace Zelvan
