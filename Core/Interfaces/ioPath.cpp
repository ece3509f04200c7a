/*
 * Keeps a path as narrow text in one boost::filesystem::path and forwards the work to the path
 * library. Text from callers enters through PathFromUtf8 and PathFromWide, which check or convert
 * it before the held path changes, and leaves through utf8string and wstring. Static overloads of
 * the queries call the matching member functions, so a rule is written once. Failure takes two
 * routes: calls without an error_code let the library's exception escape, while those that pass
 * one, and copy_file, turn it into 0 or false.
 */
#include "Core/Interfaces/ioPath.h"

#include <ostream>
#include <utility>

#include "Core/Interfaces/TextConversions.h"
#include "Core/Interfaces/detail/Utf8Validation.h"
#include "Core/Interfaces/linux/FileCopy.h"

namespace fs = boost::filesystem;

namespace Zelvan {

namespace {

// Paths are held as UTF-8, and malformed text is rejected.
fs::path PathFromUtf8(const std::string& utf8) {
  // The check must come first, because on Linux fs::path takes the bytes as they are and would
  // accept malformed text.
  Core::detail::ValidateUtf8(utf8);
  return fs::path(utf8);
}

// Needs no separate check, since the conversion itself rejects bad input and yields UTF-8.
fs::path PathFromWide(const std::wstring& wide) { return fs::path(Core::Utf8FromWstring(wide)); }

}  // namespace

ioPath::ioPath() = default;
ioPath::ioPath(const std::string& utf8) : path(PathFromUtf8(utf8)) {}
ioPath::ioPath(const char* utf8) : ioPath(std::string(utf8)) {}
ioPath::ioPath(const std::wstring& wide) : path(PathFromWide(wide)) {}
// Takes the text unchecked, so a path obtained from the file system may hold bytes that are not
// UTF-8; utf8string returns them as they are, while wstring throws.
ioPath::ioPath(const fs::path& path) : path(path) {}
ioPath::ioPath(const ioPath&) = default;
ioPath::ioPath(ioPath&&) noexcept = default;
ioPath::~ioPath() = default;

ioPath& ioPath::operator=(const std::string& utf8) {
  // The right side is finished before the assignment starts, so a throw cannot leave a
  // half-changed path.
  path = PathFromUtf8(utf8);
  return *this;
}

// The explicit std::string selects the overload above; assigning the pointer itself would call
// this operator again without end.
ioPath& ioPath::operator=(const char* utf8) { return *this = std::string(utf8); }

ioPath& ioPath::operator=(const std::wstring& wide) {
  path = PathFromWide(wide);
  return *this;
}

ioPath& ioPath::operator=(const ioPath&) = default;
ioPath& ioPath::operator=(ioPath&&) noexcept = default;

std::string ioPath::utf8string() const { return path.string(); }
// Converts the held UTF-8 directly, because path.wstring() would depend on the path library's
// locale.
std::wstring ioPath::wstring() const { return Core::WstringFromUtf8(path.string()); }
std::wstring ioPath::platformString() const { return wstring(); }
bool ioPath::native(const std::string& name) { return fs::native(name); }

// Differs from plain text order: "a/b" sorts before "a.b", because the element "a" is less than
// "a.b", although '/' is greater than '.'.
bool ioPath::operator<(const ioPath& other) const { return path.compare(other.path) < 0; }

ioPath& ioPath::operator+=(const ioPath& other) {
  path += other.path;
  return *this;
}

// Joins "a" and "b" to "a/b", where += gives "ab".
ioPath ioPath::operator/(const ioPath& other) const { return ioPath(path / other.path); }

ioPath& ioPath::operator/=(const ioPath& other) {
  path /= other.path;
  return *this;
}

bool ioPath::empty() const { return path.empty(); }
bool ioPath::has_extension() const { return path.has_extension(); }
bool ioPath::has_filename() const { return path.has_filename(); }
bool ioPath::has_parent_path() const { return path.has_parent_path(); }
bool ioPath::has_relative_path() const { return path.has_relative_path(); }
bool ioPath::has_root_directory() const { return path.has_root_directory(); }
bool ioPath::has_root_name() const { return path.has_root_name(); }
bool ioPath::has_root_path() const { return path.has_root_path(); }
bool ioPath::has_stem() const { return path.has_stem(); }
bool ioPath::is_absolute() const { return path.is_absolute(); }
bool ioPath::is_relative() const { return path.is_relative(); }

ioPath ioPath::filename() const { return ioPath(path.filename()); }
ioPath ioPath::stem() const { return ioPath(path.stem()); }
ioPath ioPath::extension() const { return ioPath(path.extension()); }
// The parameter hides the member of the same name, so this calls ioPath's own extension().
ioPath ioPath::extension(const ioPath& path) { return path.extension(); }
ioPath ioPath::parent_path() const { return ioPath(path.parent_path()); }
ioPath ioPath::root_name() const { return ioPath(path.root_name()); }
ioPath ioPath::root_directory() const { return ioPath(path.root_directory()); }
ioPath ioPath::root_path() const { return ioPath(path.root_path()); }
ioPath ioPath::relative_path() const { return ioPath(path.relative_path()); }

ioPath& ioPath::make_preferred() {
  // Changes nothing on Linux, where the slash is already the preferred separator.
  path.make_preferred();
  return *this;
}

// The path library's remove_filename cuts the text where parent_path ends, except that from
// four leading slashes on it lets std::out_of_range escape instead of giving the empty path.
ioPath& ioPath::remove_filename() {
  // "a/b.txt" becomes "a" without a trailing slash, and the single element "a" becomes the empty
  // path.
  path = path.parent_path();
  return *this;
}

ioPath& ioPath::replace_extension(const ioPath& extension) {
  // The dot is optional: "md" and ".md" both turn "b.txt" into "b.md", and an empty extension
  // removes the old one.
  path.replace_extension(extension.path);
  return *this;
}

void ioPath::clear() { path.clear(); }
void ioPath::swap(ioPath& other) { path.swap(other.path); }

ioPath ioPath::change_extension(const ioPath& path, const ioPath& extension) {
  ioPath changed(path);
  changed.replace_extension(extension);
  return changed;
}

// The current folder is looked up even when the path is already absolute, so a failure to read it
// throws in that case too.
ioPath ioPath::absolute_path() const { return ioPath(fs::absolute(path, fs::current_path())); }
ioPath ioPath::absolute(const ioPath& path) { return path.absolute_path(); }
ioPath ioPath::canonical_path() const { return ioPath(fs::canonical(path, fs::current_path())); }
// Resolves links in both paths before comparing them, so it reads the file system; without links,
// "/a/b" relative to "/a/c" is "../b".
ioPath ioPath::relative(const ioPath& base) const { return ioPath(fs::relative(path, base.path)); }

bool ioPath::exists() const { return fs::exists(path); }
bool ioPath::exists(const ioPath& path) { return path.exists(); }
bool ioPath::is_directory() const { return fs::is_directory(path); }
bool ioPath::is_directory(const ioPath& path) { return path.is_directory(); }
bool ioPath::is_regular_file() const { return fs::is_regular_file(path); }
bool ioPath::is_regular_file(const ioPath& path) { return path.is_regular_file(); }
bool ioPath::is_other() const { return fs::is_other(path); }
bool ioPath::is_other(const ioPath& path) { return path.is_other(); }
// Does not follow the link: for one whose target is missing this is true while exists() is false.
bool ioPath::is_symlink() const { return fs::is_symlink(path); }

// The path library answers errors with -1 in these two; the result here is 0.
unsigned long long ioPath::file_size() const {
  boost::system::error_code error;
  const auto size = fs::file_size(path, error);
  // An empty file gives 0 as well, so 0 alone does not prove an error.
  return error ? 0 : size;
}

unsigned long long ioPath::file_size(const ioPath& path) { return path.file_size(); }

long long ioPath::last_write_time() const {
  boost::system::error_code error;
  const auto time = fs::last_write_time(path, error);
  return error ? 0 : time;
}

long long ioPath::last_write_time(const ioPath& path) { return path.last_write_time(); }

// The library's one file copy: it works across file systems and never leaves the target half
// written.
bool ioPath::copy_file(const ioPath& to) const {
  // Without a progress routine nothing can cancel the copy; a nonzero result is an error code,
  // which is reduced to false here.
  return Core::platform::CopyFileWithProgress(path.string(), to.path.string(), nullptr,
                                              nullptr) == 0;
}

bool ioPath::copy_file(const ioPath& from, const ioPath& to) { return from.copy_file(to); }

bool ioPath::rename(const ioPath& to) const {
  boost::system::error_code error;
  // Replaces an existing file at the target, but fails across file systems, where copy_file still
  // works.
  fs::rename(path, to.path, error);
  return !error;
}

bool ioPath::rename(const ioPath& from, const ioPath& to) { return from.rename(to); }

bool ioPath::create_directory(const ioPath& path) { return fs::create_directory(path.path); }
bool ioPath::create_directories(const ioPath& path) { return fs::create_directories(path.path); }
bool ioPath::remove() const { return fs::remove(path); }
bool ioPath::remove(const ioPath& path) { return path.remove(); }
// The folder itself counts: one holding two files gives 3, and a missing path gives 0.
unsigned long long ioPath::remove_all() const { return fs::remove_all(path); }
unsigned long long ioPath::remove_all(const ioPath& path) { return path.remove_all(); }
ioPath ioPath::current_path() { return ioPath(fs::current_path()); }
ioPath ioPath::temp_directory_path() { return ioPath(fs::temp_directory_path()); }

// A default-constructed iterator marks the end of the listing.
fs::directory_iterator ioPath::iterator() const { return fs::directory_iterator(path); }

fs::recursive_directory_iterator ioPath::recursive_iterator() const {
  return fs::recursive_directory_iterator(path);
}

}  // namespace Zelvan

bool operator==(const Zelvan::ioPath& a, const Zelvan::ioPath& b) {
  // "a//b" equals "a/b" although their texts differ, since repeated separators add no element;
  // "a/" and "a" differ.
  return a.path.compare(b.path) == 0;
}

bool operator!=(const Zelvan::ioPath& a, const Zelvan::ioPath& b) { return !(a == b); }

Zelvan::ioPath operator+(const Zelvan::ioPath& a, const Zelvan::ioPath& b) {
  Zelvan::ioPath joined(a);
  // Goes through the public +=, because this operator is not a friend and cannot reach the held
  // path.
  joined += b;
  return joined;
}

// The path library's own inserter quotes with "&" as the escape character.
std::ostream& operator<<(std::ostream& os, const Zelvan::ioPath& path) { return os << path.path; }
