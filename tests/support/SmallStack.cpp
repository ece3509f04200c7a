/*
 * Runs a callable on a pthread with a chosen stack size and joins it before returning, so the
 * callable passed by address outlives its use.
 */
#include "tests/support/SmallStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <exception>

namespace Zelvan {
namespace Testing {

void RunOnStackOf(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(0, pthread_attr_init(&attributes));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, bytes));
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    // A std::exception leaving the thread's start routine would terminate the whole process, so it
    // is reported as a test failure instead.
    try {
      (*static_cast<const std::function<void()>*>(argument))();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "thrown on the small stack: " << e.what();
    }
    return nullptr;
  };
  const int created =
      pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(0, created);
  ASSERT_EQ(0, pthread_join(thread, nullptr));
}

}  // namespace Testing
}  // namespace Zelvan
