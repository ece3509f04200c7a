/*
 * Reports the system's name, version and up time from readings that the platform layer supplies.
 * The Windows checks in detail compare a fresh reading with a threshold, while the public ones of
 * the same names keep their first answer. GetUpTime passes a counter and its frequency to
 * UpTimeFrom, which converts them to microseconds.
 */
#include "Core/Interfaces/OsUtils.h"

#include <climits>
#include <map>
#include <string>

#include "Core/Interfaces/detail/SystemInfo.h"

namespace Zelvan {
namespace Core {

namespace detail {

namespace {

// The system is tested first, because another system's version number could also lie above the
// threshold.
bool IsWindowsAtLeast(const Version& threshold) {
  return platform::CurrentSystemVersionSource().IsWindows() && GetSystemVersion() >= threshold;
}

}  // namespace

bool IsWindowsVistaOrGreater() { return IsWindowsAtLeast(Version(6, 0, 0, -1)); }
bool IsWindows7OrGreater() { return IsWindowsAtLeast(Version(6, 1, 0, -1)); }
bool IsWindows8OrGreater() { return IsWindowsAtLeast(Version(6, 2, 0, -1)); }
bool IsWindows8Point1OrGreater() { return IsWindowsAtLeast(Version(6, 3, 0, -1)); }

// A counter of 2500 at frequency 1000 gives 2 seconds and a rest of 500, so 2000000 + 500000 =
// 2500000. A frequency of zero or less gives 0 instead of a division by zero.
long long UpTimeFrom(long long counter, long long frequency) {
  if (frequency <= 0) return 0;
  constexpr long long kMicro = 1000000;
  // Whole seconds and the rest apart, so that counter * kMicro is never formed; 128 bits only
  // where the rest itself could overflow.
  const long long seconds = counter / frequency;
  // Smaller in size than frequency, so the frequency test below also bounds rest * kMicro.
  const long long rest = counter % frequency;
  const __int128 restMicro = frequency <= LLONG_MAX / kMicro
                                 ? rest * kMicro / frequency
                                 : static_cast<__int128>(rest) * kMicro / frequency;
  const __int128 total = static_cast<__int128>(seconds) * kMicro + restMicro;
  // Results outside the range of long long are clamped, since narrowing them would give an
  // unrelated number.
  if (total > LLONG_MAX) return LLONG_MAX;
  if (total < LLONG_MIN) return LLONG_MIN;
  return static_cast<long long>(total);
}

// Keys have two forms, so English is found under both "en_US" and "eng".
const std::map<std::string, std::string> s_languageNames = {
    {"en_US", "English"},
    {"ru_RU", "Русский"},
    {"de_DE", "Deutsch"},
    {"fr_FR", "Français"},
    {"es_ES", "Español"},
    {"it_IT", "Italiano"},
    {"ja_JP", "日本語"},
    {"nl_NL", "Nederlands"},
    {"pl_PL", "Polski"},
    {"pt_BR", "Português Brasileiro"},
    {"tr_TR", "Türkçe"},
    {"zh_CN", "简体中文"},
    {"ko_KR", "한국어"},
    {"zh_TW", "繁體中文"},
    {"ara", "Arabic"},
    {"bel", "Belarusian"},
    {"cat", "Catalan"},
    {"chi", "Chinese"},
    {"dan", "Danish"},
    {"dut", "Dutch"},
    {"eng", "English"},
    {"fin", "Finnish"},
    {"fre", "French"},
    {"ger", "German"},
    {"heb", "Hebrew"},
    {"hin", "Hindi"},
    {"hun", "Hungarian"},
    {"ita", "Italian"},
    {"jpn", "Japanese"},
    {"nno", "Norwegian Nynorsk"},
    {"nob", "Norwegian Bokmål"},
    {"pol", "Polish"},
    {"por", "Portuguese"},
    {"rus", "Russian"},
    {"slv", "Slovenian"},
    {"spa", "Spanish"},
    {"swe", "Swedish"},
    {"tur", "Turkish"},
    {"ukr", "Ukrainian"},
    {"und", ""},
};

}  // namespace detail

Version GetSystemVersion() {
  platform::SystemVersionNumbers numbers;
  // A failed reading is reported as -1 in all four fields, not by an exception.
  if (!platform::CurrentSystemVersionSource().Read(numbers)) return Version(-1, -1, -1, -1);
  return Version(numbers.major, numbers.minor, numbers.patch, -1);
}

bool IsWindowsVistaOrGreater() {
  // Evaluated on the first call and kept for the life of the process.
  static const bool result = detail::IsWindowsVistaOrGreater();
  return result;
}

bool IsWindows7OrGreater() {
  static const bool result = detail::IsWindows7OrGreater();
  return result;
}

bool IsWindows8OrGreater() {
  static const bool result = detail::IsWindows8OrGreater();
  return result;
}

bool IsWindows8Point1OrGreater() {
  static const bool result = detail::IsWindows8Point1OrGreater();
  return result;
}

std::string SystemName() { return "linux"; }

std::string SystemVersion(const std::string& separator) {
  Version version = GetSystemVersion();
  // An unknown patch is shown as 0 among the three parts requested below.
  if (version.GetPatch() == -1) version.SetPatch(0);
  return Util::VersionToString(version, 3, separator);
}

long long GetUpTime() {
  return detail::UpTimeFrom(platform::PerformanceCounter(), platform::PerformanceFrequency());
}

}  // namespace Core
}  // namespace Zelvan
