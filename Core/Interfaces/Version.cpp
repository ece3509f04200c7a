/*
 * Holds a version as four plain ints and compares, parses, prints and trims it. All six
 * comparisons reduce to the tuple that Parts builds, so the order of parts is decided in one
 * place. Parsing starts from a version with all parts absent and fills in just the pieces found,
 * while printing and trimming use the same absence mark to decide how many parts count.
 */
#include "Core/Interfaces/Version.h"

#include <tuple>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace Zelvan {
namespace Core {
namespace {

// Must equal the default arguments of the constructor in Version.h, or parts left out there would
// count as present.
constexpr int kAbsent = -1;

// Tuples compare left to right, so major outweighs the rest. 1.2 becomes (1, 2, -1, -1) and is
// therefore less than, not equal to, 1.2.0.
std::tuple<int, int, int, int> Parts(const Version& v) {
  return std::make_tuple(v.GetMajor(), v.GetMinor(), v.GetPatch(), v.GetBuild());
}

}  // namespace

Version::Version(int major, int minor, int patch, int build)
    : major(major), minor(minor), patch(patch), build(build) {}
Version::Version(const Version&) = default;
Version::Version(Version&&) = default;
Version& Version::operator=(const Version&) = default;
Version& Version::operator=(Version&&) = default;
Version::~Version() = default;

int Version::GetMajor() const { return major; }
int Version::GetMinor() const { return minor; }
int Version::GetPatch() const { return patch; }
int Version::GetBuild() const { return build; }

bool Version::HasMajor() const { return major != kAbsent; }
bool Version::HasMinor() const { return minor != kAbsent; }
bool Version::HasPatch() const { return patch != kAbsent; }
bool Version::HasBuild() const { return build != kAbsent; }

void Version::SetMajor(int value) { major = value; }
void Version::SetMinor(int value) { minor = value; }
void Version::SetPatch(int value) { patch = value; }
void Version::SetBuild(int value) { build = value; }

// A default-constructed version fails because its major part is absent.
bool Version::IsValid() const {
  return major != kAbsent && minor >= kAbsent && patch >= kAbsent && build >= kAbsent;
}

bool operator==(const Version& left, const Version& right) {
  return Parts(left) == Parts(right);
}
bool operator!=(const Version& left, const Version& right) { return !(left == right); }
bool operator<(const Version& left, const Version& right) { return Parts(left) < Parts(right); }
bool operator>(const Version& left, const Version& right) { return right < left; }
bool operator<=(const Version& left, const Version& right) {
  return left < right || left == right;
}
bool operator>=(const Version& left, const Version& right) {
  return right < left || left == right;
}

namespace Util {

Version VersionFromString(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  // Without compression, adjacent separators yield an empty piece: "1..2" throws at the empty
  // minor instead of reading 2 as the minor part.
  boost::algorithm::split(pieces, text, boost::algorithm::is_any_of(separators),
                          boost::algorithm::token_compress_off);
  // Highest piece first: when several are bad, the last one decides what is thrown.
  Version version;
  // Pieces after the fourth are ignored without being parsed.
  if (pieces.size() >= 4) version.SetBuild(std::stoi(pieces[3]));
  if (pieces.size() >= 3) version.SetPatch(std::stoi(pieces[2]));
  if (pieces.size() >= 2) version.SetMinor(std::stoi(pieces[1]));
  // Splitting yields at least one piece even for empty text, so the index is valid and std::stoi
  // throws on the empty piece.
  version.SetMajor(std::stoi(pieces[0]));
  return version;
}

std::string VersionToString(const Version& version, int parts, const std::string& separator) {
  if (parts < 0) return std::string();
  if (parts == 0) {
    // Looks from the build downwards, so 1.2 with no patch or build gives 2 and prints two parts.
    parts = version.HasBuild() ? 4 : version.HasPatch() ? 3 : version.HasMinor() ? 2 : 1;
  }
  const int values[] = {version.GetMajor(), version.GetMinor(), version.GetPatch(),
                        version.GetBuild()};
  std::string text = std::to_string(values[0]);
  // The second bound keeps a request for more than four parts inside the array.
  for (int i = 1; i < parts && i < 4; ++i) {
    text += separator;
    text += std::to_string(values[i]);
  }
  return text;
}

Version ShrinkVersion(const Version& version, int level) {
  // Filling comes before cutting, so 1.2 at level 3 becomes 1.2.0 with the build absent.
  auto present = [](int part) { return part == kAbsent ? 0 : part; };
  Version shrunk(present(version.GetMajor()), present(version.GetMinor()),
                 present(version.GetPatch()), present(version.GetBuild()));
  // Any other level skips the cut and returns all four parts, absent ones as 0.
  if (level >= 1 && level <= 3) {
    if (level < 2) shrunk.SetMinor(kAbsent);
    if (level < 3) shrunk.SetPatch(kAbsent);
    shrunk.SetBuild(kAbsent);
  }
  return shrunk;
}

}  // namespace Util
}  // namespace Core
}  // namespace Zelvan
