#include "Core/Interfaces/OsUtils.h"

#include <climits>
#include <map>
#include <string>

#include "Core/Interfaces/detail/SystemInfo.h"
#include "Core/Interfaces/linux/SystemInfo.h"

namespace Zelvan {
namespace Core {

namespace detail {

long long UpTimeFrom(long long counter, long long frequency) {
  if (frequency <= 0) return 0;
  constexpr long long kMicro = 1000000;
  // Whole seconds and the rest apart, so that counter * kMicro is never formed; 128 bits only
  // where the rest itself could overflow.
  const long long seconds = counter / frequency;
  const long long rest = counter % frequency;
  const __int128 restMicro = frequency <= LLONG_MAX / kMicro
                                 ? rest * kMicro / frequency
                                 : static_cast<__int128>(rest) * kMicro / frequency;
  const __int128 total = static_cast<__int128>(seconds) * kMicro + restMicro;
  if (total > LLONG_MAX) return LLONG_MAX;
  if (total < LLONG_MIN) return LLONG_MIN;
  return static_cast<long long>(total);
}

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

std::string SystemName() { return "linux"; }

long long GetUpTime() {
  return detail::UpTimeFrom(platform::PerformanceCounter(), platform::PerformanceFrequency());
}

}  // namespace Core
}  // namespace Zelvan
