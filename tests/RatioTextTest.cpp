/*
 * Checks how ratios of 64-bit integers are written as text, read back, and approximated from
 * doubles under a limit on the denominator. Most tests loop over a table of inputs and exact
 * expected results. Tests of refused or accepted text start the output ratio at 9/10, which no
 * accepted row yields, so a missing write and an unwanted write both show up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Interfaces/Property.h"

namespace {

using namespace Zelvan::Core;
using Ratio = boost::rational<long long>;

const long long kLargest = std::numeric_limits<long long>::max();

// boost::rational reduces its terms and keeps the denominator positive, so 6/4 is written as 3/2
// and 3/-4 as -3/4. 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits.
TEST(RatioText, StringFromRatioWritesNumeratorSlashDenominator) {
  const std::pair<Ratio, const char*> cases[] = {
      {Ratio(30000, 1001), "30000/1001"},
      {Ratio(-3, 4), "-3/4"},
      {Ratio(6, 4), "3/2"},
      {Ratio(0), "0/1"},
      {Ratio(5), "5/1"},
      {Ratio(3, -4), "-3/4"},
      {Ratio(4294967296LL), "4294967296/1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, StringFromRatio(c.first));
}

// Whitespace before either number is skipped and text behind a number is dropped, so "3x/4" reads
// as 3/4. A second slash is accepted only while nothing follows it.
TEST(RatioText, RatioFromStringAcceptsTwoThirtyTwoBitNumbers) {
  const std::pair<const char*, Ratio> cases[] = {
      {"30000/1001", Ratio(30000, 1001)},
      {"6/4", Ratio(3, 2)},
      {"0/7", Ratio(0, 1)},
      {" 3/ 4", Ratio(3, 4)},
      {"\t3/\n4", Ratio(3, 4)},
      {"+3/-4", Ratio(-3, 4)},
      {"3/4 fps", Ratio(3, 4)},
      {"3/4/", Ratio(3, 4)},
      {"3x/4", Ratio(3, 4)},
      {"-2147483648/1", Ratio(-2147483648LL, 1)},
      {"2147483647/-2147483648", Ratio(2147483647LL, -2147483648LL)},
  };
  for (const auto& c : cases) {
    Ratio ratio(9, 10);
    EXPECT_TRUE(RatioFromString(c.first, ratio)) << c.first;
    EXPECT_EQ(c.second, ratio) << c.first;
  }
}

// A sign must touch its digits, and each number must fit a signed 32-bit integer: -2147483648 is
// accepted above, -2147483649 is refused here.
TEST(RatioText, RatioFromStringRefusesOtherTextAndLeavesTheRatio) {
  const std::string cases[] = {
      "3",
      "3/4/5",
      "29.97",
      "",
      "/4",
      "3//4",
      "x/4",
      "3/x",
      "/",
      "+/4",
      "- 3/4",
      "2147483648/1",
      "1/2147483648",
      "-2147483649/1",
      "99999999999999999999999/1",
      "3/4/x",
  };
  for (const std::string& text : cases) {
    Ratio ratio(9, 10);
    EXPECT_FALSE(RatioFromString(text, ratio)) << text;
    EXPECT_EQ(Ratio(9, 10), ratio) << text;
  }
}

// The text is well formed, so the failure arrives as an exception and not as a false result.
TEST(RatioText, RatioFromStringThrowsForAZeroDenominator) {
  Ratio ratio(9, 10);
  EXPECT_THROW(RatioFromString("3/0", ratio), boost::bad_rational);
  EXPECT_EQ(Ratio(9, 10), ratio);
}

TEST(RatioText, OnlyThirtyTwoBitRatiosComeBackFromTheirText) {
  Ratio ratio;
  EXPECT_FALSE(RatioFromString(StringFromRatio(Ratio(4294967296LL)), ratio));
  EXPECT_TRUE(RatioFromString(StringFromRatio(Ratio(-7, 3)), ratio));
  EXPECT_EQ(Ratio(-7, 3), ratio);
}

struct Approximation {
  double value;
  long long limit;
  Ratio expected;
};

// When the next convergent's denominator passes the limit, a shortened last step may replace it.
// For pi with limit 100, 3/1 and 22/7 come before 333/106; the step 15 is cut to (100 - 1) / 7 =
// 14, giving (14 * 22 + 3) / (14 * 7 + 1) = 311/99. For 0.75 with limit 2 the step 3 is cut to 1,
// less than half, and 1/1 stays. Limits of 1 and below truncate toward zero.
TEST(RatioApprox, FollowsTheContinuedFractionWithItsSemiconvergentRule) {
  const double pi = 3.14159265358979323846;
  const Approximation cases[] = {
      {pi, 1000, Ratio(355, 113)},
      {pi, 100, Ratio(311, 99)},
      {0.45, 5, Ratio(2, 5)},
      {5.0 / 11.0, 5, Ratio(2, 5)},
      {0.75, 2, Ratio(1, 1)},
      {0.25, 3, Ratio(1, 3)},
      {29.97, 1001, Ratio(2997, 100)},
      {30000.0 / 1001.0, 1001, Ratio(30000, 1001)},
      {30000.0 / 1001.0, 1000, Ratio(19001, 634)},
      {0.75, 100, Ratio(3, 4)},
      {-0.75, 100, Ratio(-3, 4)},
      {2.5, 1, Ratio(2, 1)},
      {-2.5, 0, Ratio(-2, 1)},
      {-2.5, -7, Ratio(-2, 1)},
      {0.1, 1000000, Ratio(1, 10)},
      {0.001, 100, Ratio(0, 1)},
      {0.0, 5, Ratio(0, 1)},
      {-0.0, 5, Ratio(0, 1)},
      {7.0, 5, Ratio(7, 1)},
      {1e18, 1000, Ratio(1000000000000000000LL, 1)},
  };
  for (const Approximation& c : cases) {
    EXPECT_EQ(c.expected, RatioFromDoubleApprox(c.value, c.limit))
        << c.value << " limit " << c.limit;
  }
}

// Values too large for the numerator are clamped symmetrically to plus or minus kLargest, and NaN
// gives 0/1. 9223372036854775808.0 is 2^63, one more than kLargest.
TEST(RatioApprox, OutsideItsRangeGivesBoundedResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const Approximation cases[] = {
      {std::nan(""), 1000, Ratio(0, 1)},
      {std::nan(""), 1, Ratio(0, 1)},
      {inf, 1000, Ratio(kLargest, 1)},
      {-inf, 1000, Ratio(-kLargest, 1)},
      {inf, 0, Ratio(kLargest, 1)},
      {-1e300, 1, Ratio(-kLargest, 1)},
      {9223372036854775808.0, 1000, Ratio(kLargest, 1)},
      {1e-300, 1000, Ratio(0, 1)},
      {std::numeric_limits<double>::denorm_min(), kLargest, Ratio(0, 1)},
      {0.0001, 100000, Ratio(1, 10000)},
      {-0.0001, 100000, Ratio(-1, 10000)},
  };
  for (const Approximation& c : cases) {
    EXPECT_EQ(c.expected, RatioFromDoubleApprox(c.value, c.limit))
        << c.value << " limit " << c.limit;
  }
}

TEST(RatioApprox, LargeLimitsStayWithinTheLimitAndNearTheValue) {
  const double values[] = {3.14159265358979323846, 1.0 / 3.0, 1e-5, 123456.789, 0.0001};
  const long long limits[] = {2, 3, 1000, 1LL << 40, kLargest};
  for (double value : values) {
    for (long long limit : limits) {
      const Ratio r = RatioFromDoubleApprox(value, limit);
      EXPECT_LE(r.denominator(), limit) << value << " limit " << limit;
      // Small limits cannot promise closeness, so only the bound on the denominator is checked for
      // them. The tolerance scales with the value, which works because the values are positive.
      if (limit >= (1LL << 40)) {
        EXPECT_NEAR(value, boost::rational_cast<double>(r), value * 1e-12)
            << value << " limit " << limit;
      }
    }
  }
}

}  // namespace
