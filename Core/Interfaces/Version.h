#pragma once

// Version numbers of up to four parts: comparison, parsing and text forms.
// Implemented in Version.cpp.

#include <string>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// A four-part version number (major, minor, patch, build); -1 marks an absent part.
class ZELVAN_API Version {
 public:
  /// Stores the parts unchanged; a part left out is absent.
  explicit Version(int major = -1, int minor = -1, int patch = -1, int build = -1);
  Version(const Version&);
  Version(Version&&);
  Version& operator=(const Version&);
  Version& operator=(Version&&);
  ~Version();

  int GetMajor() const;
  int GetMinor() const;
  int GetPatch() const;
  int GetBuild() const;

  bool HasMajor() const;
  bool HasMinor() const;
  bool HasPatch() const;
  bool HasBuild() const;

  void SetMajor(int value);
  void SetMinor(int value);
  void SetPatch(int value);
  void SetBuild(int value);

  /// True when the major part is present and no other part is below -1.
  bool IsValid() const;

 private:
  int major;
  int minor;
  int patch;
  int build;
};

/// Part-by-part comparison as signed integers, so an absent part sorts before 0.
ZELVAN_API bool operator==(const Version& left, const Version& right);
ZELVAN_API bool operator!=(const Version& left, const Version& right);
ZELVAN_API bool operator<(const Version& left, const Version& right);
ZELVAN_API bool operator>(const Version& left, const Version& right);
ZELVAN_API bool operator<=(const Version& left, const Version& right);
ZELVAN_API bool operator>=(const Version& left, const Version& right);

namespace Util {

/// Parses up to four decimal parts split at any of `separators`; a piece without a leading
/// number throws std::invalid_argument, one outside the int range std::out_of_range.
ZELVAN_API Version VersionFromString(const std::string& text, const std::string& separators);
/// Prints `parts` leading parts (0: up to the highest present one) joined by `separator`.
ZELVAN_API std::string VersionToString(const Version& version, int parts,
                                       const std::string& separator);
/// A copy with absent parts set to 0, then cut to `level` parts (1 to 3).
ZELVAN_API Version ShrinkVersion(const Version& version, int level);

}  // namespace Util
}  // namespace Core
}  // namespace Zelvan
