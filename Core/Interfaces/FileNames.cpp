// Valid and free file names.

#include <iterator>
#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>
#include <utf8.h>

#include "Core/Interfaces/FileUtils.h"

namespace Zelvan {
namespace Core {

namespace {

const std::string::size_type kMaxPathBytes = 255;

// Names taken apart from a path keep their bytes as they are, valid UTF-8 or not, so that the
// repair below can see and mend them.
ioPath PathFromText(const std::string& text) { return ioPath(boost::filesystem::path(text)); }

ioPath Numbered(const char* format, int number) {
  return PathFromText((boost::format(format) % number).str());
}

ioPath WithoutExtension(const ioPath& name) { return ioPath::change_extension(name, ioPath()); }

// Numbers the candidate's name while a file of that name exists (at least once when forced).
bool AppendNumberIfExists(ioPath candidate, bool force, int* counter, ioPath* name) {
  const ioPath parent = candidate.parent_path();
  const ioPath stem = WithoutExtension(candidate.filename());
  const ioPath extension = candidate.extension();
  *name = candidate.filename();
  bool changed = false;
  while (candidate.exists() || (force && !changed)) {
    *name = stem;
    *name += Numbered(" (%d)", *counter);
    *name += extension;
    candidate = parent / *name;
    ++*counter;
    changed = true;
  }
  return changed;
}

// Cleans the candidate's name. Reports a change whenever the name it leaves differs from the
// candidate's, so that the caller checks the new name for existence again; a repair that gives
// the name back unchanged can mend nothing more and ends the search with that name.
bool SanitizeFileName(const ioPath& candidate, int counter, ioPath* name) {
  const ioPath extension = candidate.extension();
  const ioPath filename = candidate.filename();
  const std::string text = filename.utf8string();
  const std::string::size_type firstKept = text.find_first_not_of(' ');
  const std::string trimmed = firstKept == std::string::npos ? std::string() : text.substr(firstKept);
  *name = PathFromText(trimmed);

  if (candidate.stem().empty()) {
    *name = Numbered("(%d)", counter);
    *name += extension;
    return true;
  }
  if (CheckValidFilename(*name)) return trimmed != text;

  const std::string base = WithoutExtension(filename).utf8string();
  std::string repaired;
  utf8::replace_invalid(base.begin(), base.end(), std::back_inserter(repaired), '-');
  *name = PathFromText(repaired);
  *name += extension;
  return *name != filename;
}

ioPath MakeUniquePath(const ioPath& path, bool force, int* counter) {
  const ioPath parent = path.parent_path();
  ioPath out = path;
  for (;;) {
    ioPath name;
    const bool numbered = AppendNumberIfExists(out, force, counter, &name);
    out = parent / name;
    const bool cleaned = SanitizeFileName(out, *counter, &name);
    out = parent / name;
    if (!numbered && !cleaned) return out;
    force = false;
  }
}

}  // namespace

bool CheckValidFilename(const ioPath& path) {
  if (path.empty() || path.utf8string().size() > kMaxPathBytes) return false;
  return ioPath::native(path.filename().utf8string());
}

void UpdateFilePathIfExist(const std::set<ioPath>* reserved, bool intoFolder,
                           const std::string& extension, ioPath* path) {
  if (path == nullptr) return;
  // Converted first, so that malformed text leaves *path untouched.
  const ioPath newExtension(extension);
  int counter = 1;
  if (intoFolder) *path /= ioPath("(1)");
  path->replace_extension(newExtension);
  ioPath result = MakeUniquePath(*path, false, &counter);
  if (reserved != nullptr) {
    while (reserved->count(result) != 0) result = MakeUniquePath(*path, true, &counter);
  }
  *path = result;
}

}  // namespace Core
}  // namespace Zelvan
