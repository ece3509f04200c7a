#include <boost/format.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "Core/Interfaces/Property.h"

namespace Zelvan {
namespace Core {

namespace {

using Ratio = boost::rational<long long>;

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads text[begin, end) as strtol does in base 10, refusing what lies outside 32 bits.
bool ParseInt32(const std::string& text, size_t begin, size_t end, long long& number) {
  size_t i = begin;
  while (i < end && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long magnitude = 0;
  const size_t firstDigit = i;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return false;
  }
  if (i == firstDigit) return false;
  number = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

std::string StringFromRatio(const Ratio& ratio) {
  return (boost::format("%1%/%2%") % ratio.numerator() % ratio.denominator()).str();
}

bool RatioFromString(const std::string& text, Ratio& ratio) {
  // Pieces as a line reader with "/" as delimiter cuts them: no piece after a final "/".
  long long numbers[2] = {0, 0};
  int count = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t slash = text.find('/', begin);
    if (slash == std::string::npos) slash = text.size();
    long long number = 0;
    if (!ParseInt32(text, begin, slash, number)) return false;
    if (count == 2) return false;
    numbers[count++] = number;
    begin = slash + 1;
  }
  if (count != 2) return false;
  ratio = Ratio(numbers[0], numbers[1]);
  return true;
}

Ratio RatioFromDoubleApprox(double value, long long limit) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  constexpr long long kLargest = std::numeric_limits<long long>::max();
  constexpr long long kFinestDenominator = 1LL << 62;
  if (std::isnan(value)) return Ratio(0, 1);
  const bool negative = value < 0.0;
  double x = std::fabs(value);
  if (x >= kTwoTo63) return Ratio(negative ? -kLargest : kLargest, 1);
  if (limit <= 1) return Ratio(static_cast<long long>(value), 1);

  // x / d == |value| exactly, unless |value| needs a denominator finer than 2^62: then the
  // nearest multiple of 2^-62 stands in, so that d still fits.
  long long d = 1;
  while (x != std::floor(x)) {
    if (d == kFinestDenominator) {
      x = std::round(x);
      break;
    }
    x *= 2.0;
    d *= 2;
  }
  long long n = static_cast<long long>(x);

  // Convergents h/k of the continued fraction of n / d; every k stays at most d.
  long long h2 = 0, h1 = 1, k2 = 1, k1 = 0;
  for (int i = 0; i < 64; ++i) {
    const long long a = d == 0 ? 0 : n / d;
    if (i > 0 && a == 0) break;
    const long long r = n % d;
    n = d;
    d = r;
    long long q = a;
    bool last = false;
    if (a * k1 + k2 >= limit) {
      const long long a2 = (limit - k2) / k1;  // k1 >= 1 here: the first candidate is 1
      if (a2 < a - a2) break;                  // 2 * a2 < a, without overflow
      q = a2;
      last = true;
    }
    const long long h = q * h1 + h2;
    const long long k = q * k1 + k2;
    h2 = h1;
    h1 = h;
    k2 = k1;
    k1 = k;
    if (last) break;
  }
  return Ratio(negative ? -h1 : h1, k1);
}

}  // namespace Core
}  // namespace Zelvan
