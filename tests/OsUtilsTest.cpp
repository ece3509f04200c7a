#include "Core/Interfaces/OsUtils.h"

#include <time.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Core/Interfaces/detail/SystemInfo.h"

namespace {

using namespace Zelvan::Core;

TEST(UpTime, ConvertsTicksToMicrosecondsWithoutOverflow) {
  struct Case {
    long long counter;
    long long frequency;
    long long micros;
  };
  const Case cases[] = {
      {0, 10000000, 0},
      {10000000000000LL, 10000000, 1000000000000LL},  // 11.6 days at 10 MHz
      {LLONG_MAX, 1000000000, LLONG_MAX / 1000},      // nanoseconds: exact to the end
      {1999999, 1000000000, 1999},                    // truncated, not rounded
      {-1999999, 1000000000, -1999},                  // toward zero
      {LLONG_MAX, LLONG_MAX, 1000000},
      {LLONG_MAX - 1, LLONG_MAX, 999999},             // the rest alone exceeds 64 bits
      {LLONG_MAX, 1, LLONG_MAX},                      // too large for the result: saturated
      {12345, 0, 0},                                  // no frequency: no time
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.micros, detail::UpTimeFrom(c.counter, c.frequency))
        << c.counter << " at " << c.frequency;
  }
}

TEST(UpTime, FollowsTheBootClock) {
  timespec boot{};
  ASSERT_EQ(0, clock_gettime(CLOCK_BOOTTIME, &boot));
  const long long before = boot.tv_sec * 1000000LL + boot.tv_nsec / 1000;
  const long long upTime = GetUpTime();
  ASSERT_EQ(0, clock_gettime(CLOCK_BOOTTIME, &boot));
  const long long after = boot.tv_sec * 1000000LL + boot.tv_nsec / 1000;
  EXPECT_LE(before, upTime);
  EXPECT_LE(upTime, after);
}

TEST(SystemInformation, NamesTheSystemFamily) { EXPECT_EQ("linux", SystemName()); }

TEST(LanguageTable, HoldsTheFortyCodesBuiltAtLoad) {
  const auto& names = detail::s_languageNames;
  EXPECT_EQ(40u, names.size());
  EXPECT_EQ("Русский", names.at("ru_RU"));
  EXPECT_EQ("繁體中文", names.at("zh_TW"));
  EXPECT_EQ("Norwegian Bokmål", names.at("nob"));
  EXPECT_EQ("", names.at("und"));
  EXPECT_EQ("ara", names.begin()->first);  // ordered by code
}

}  // namespace
