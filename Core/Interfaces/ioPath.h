#pragma once

// ioPath, the library's path type: UTF-8 and UTF-16 text over boost::filesystem::path, and the
// file-system queries and operations on it. Implemented in ioPath.cpp.

#include <iosfwd>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
class ioPath;
}  // namespace Zelvan

/// Whether the two paths are equal element by element.
ZELVAN_API bool operator==(const Zelvan::ioPath& a, const Zelvan::ioPath& b);
/// Whether the two paths differ element by element.
ZELVAN_API bool operator!=(const Zelvan::ioPath& a, const Zelvan::ioPath& b);
/// `a` with `b` appended as plain text, without a separator.
ZELVAN_API Zelvan::ioPath operator+(const Zelvan::ioPath& a, const Zelvan::ioPath& b);
/// Writes the path's narrow text in double quotes, "&" put before every quote and "&" inside.
ZELVAN_API std::ostream& operator<<(std::ostream& os, const Zelvan::ioPath& path);

namespace Zelvan {

/// A file or folder path: UTF-8 and wide text in and out, and file-system operations that either
/// throw boost::filesystem::filesystem_error or report failure through their result, as each
/// operation states.
class ZELVAN_API ioPath {
 public:
  /// The empty path.
  ioPath();
  /// A path from UTF-8 text; throws the UTF-8 conversion's error for malformed text.
  ioPath(const std::string& utf8);
  /// A path from NUL-terminated UTF-8 text, which must not be null.
  ioPath(const char* utf8);
  /// A path from UTF-16 text; throws the conversion's error for an unpaired surrogate.
  ioPath(const std::wstring& wide);
  /// A copy of a path of the path library, its text taken unchanged.
  ioPath(const boost::filesystem::path& path);
  ioPath(const ioPath&);
  ioPath(ioPath&&) noexcept;
  ~ioPath();

  /// Assignments with the conversions of the matching constructors; a failed conversion leaves
  /// the path unchanged.
  ioPath& operator=(const std::string& utf8);
  ioPath& operator=(const char* utf8);
  ioPath& operator=(const std::wstring& wide);
  ioPath& operator=(const ioPath&);
  ioPath& operator=(ioPath&&) noexcept;

  /// The path as UTF-8 text.
  std::string utf8string() const;
  /// The path as UTF-16 text.
  std::wstring wstring() const;
  /// The path as the platform's wide text: the same as wstring().
  std::wstring platformString() const;
  /// Whether one file name (not a path) is acceptable to the operating system.
  static bool native(const std::string& name);

  /// Element-by-element order of the held paths.
  bool operator<(const ioPath& other) const;
  /// Appends `other` as plain text, without a separator.
  ioPath& operator+=(const ioPath& other);
  /// `other` appended as a further element.
  ioPath operator/(const ioPath& other) const;
  /// Appends `other` as a further element.
  ioPath& operator/=(const ioPath& other);

  // Text-only queries, as the path library answers them.
  bool empty() const;
  bool has_extension() const;
  bool has_filename() const;
  bool has_parent_path() const;
  bool has_relative_path() const;
  bool has_root_directory() const;
  bool has_root_name() const;
  bool has_root_path() const;
  bool has_stem() const;
  bool is_absolute() const;
  bool is_relative() const;

  // Parts of the path, as the path library splits it.
  ioPath filename() const;
  ioPath stem() const;
  ioPath extension() const;
  static ioPath extension(const ioPath& path);
  ioPath parent_path() const;
  ioPath root_name() const;
  ioPath root_directory() const;
  ioPath root_path() const;
  ioPath relative_path() const;

  // Changes in place.
  ioPath& make_preferred();
  ioPath& remove_filename();
  ioPath& replace_extension(const ioPath& extension);
  void clear();
  void swap(ioPath& other);
  /// A copy of `path` with its extension replaced.
  static ioPath change_extension(const ioPath& path, const ioPath& extension);

  /// The path made absolute against the current folder; throws filesystem_error.
  ioPath absolute_path() const;
  static ioPath absolute(const ioPath& path);
  /// The absolute path without symbolic links, "." or ".."; throws filesystem_error.
  ioPath canonical_path() const;
  /// This path expressed relative to `base`; throws filesystem_error.
  ioPath relative(const ioPath& base) const;

  // Status queries on the followed link; throw filesystem_error unless the answer is "not found".
  bool exists() const;
  static bool exists(const ioPath& path);
  bool is_directory() const;
  static bool is_directory(const ioPath& path);
  bool is_regular_file() const;
  static bool is_regular_file(const ioPath& path);
  bool is_other() const;
  static bool is_other(const ioPath& path);
  /// Whether the path itself is a symbolic link.
  bool is_symlink() const;

  /// Size in bytes; 0 on any error.
  unsigned long long file_size() const;
  static unsigned long long file_size(const ioPath& path);
  /// Modification time in seconds since 1970-01-01 UTC; 0 on any error.
  long long last_write_time() const;
  static long long last_write_time(const ioPath& path);
  /// Copies this file to `to`, overwriting it; false on any error, with `to` left as it was.
  bool copy_file(const ioPath& to) const;
  static bool copy_file(const ioPath& from, const ioPath& to);
  /// Moves this path to `to`; false on any error.
  bool rename(const ioPath& to) const;
  static bool rename(const ioPath& from, const ioPath& to);

  /// Creates one folder; false when it existed already. Throws filesystem_error.
  static bool create_directory(const ioPath& path);
  /// Creates a folder and its missing parents; false when none was created. Throws.
  static bool create_directories(const ioPath& path);
  /// Removes a file or an empty folder; false when nothing was there. Throws.
  bool remove() const;
  static bool remove(const ioPath& path);
  /// Removes a tree; the number of entries removed. Throws filesystem_error.
  unsigned long long remove_all() const;
  static unsigned long long remove_all(const ioPath& path);
  /// The process's current folder; throws filesystem_error.
  static ioPath current_path();
  /// The system's folder for temporary files; throws filesystem_error.
  static ioPath temp_directory_path();

  /// The entries of this folder; throws filesystem_error when it cannot be opened.
  boost::filesystem::directory_iterator iterator() const;
  /// The entries of this tree, not descending into linked folders; throws filesystem_error.
  boost::filesystem::recursive_directory_iterator recursive_iterator() const;

 private:
  boost::filesystem::path path;

  friend bool(::operator==)(const ioPath& a, const ioPath& b);
  friend std::ostream&(::operator<<)(std::ostream& os, const ioPath& path);
};

// The operators live at global scope; these make them found by argument-dependent lookup too,
// so that code in other namespaces (standard algorithms, test macros) reaches them.
using ::operator==;
using ::operator!=;
using ::operator+;
using ::operator<<;
}  // namespace Zelvan
