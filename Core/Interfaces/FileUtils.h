#pragma once

// Files and folders by path: existence, removal, copying of folders, temporary and application
// folders, suffixes and file names. Implemented in FileUtils.cpp, except CheckValidFilename and
// UpdateFilePathIfExist (valid and free file names), which are in FileNames.cpp.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/ioPath.h"

namespace Zelvan {
namespace Core {

/// Whether the path exists; throws filesystem_error when its status cannot be read.
ZELVAN_API bool FileExists(const ioPath& path);

/// Removes a regular file; true when one was removed.
ZELVAN_API bool RemoveFile(const ioPath& path);

/// Removes a folder with everything in it; true when it was removed.
ZELVAN_API bool RemoveDir(const ioPath& path);

/// Copies the tree under the folder `from` into the folder `to`, overwriting files of the same
/// names; true when the tree was copied. A linked folder that leads back into the tree being
/// copied, or into the copy, is skipped.
ZELVAN_API bool CopyDir(const ioPath& from, const ioPath& to);

/// A new empty folder with a random name under the system's temporary folder; throws
/// std::logic_error when it cannot be made.
ZELVAN_API ioPath GenerateTempDir();

/// The folder of the program as the process's first command-line argument names it.
ZELVAN_API ioPath GetApplicationDir();

/// The files grouped by folder, each folder's files in input order and each path once.
ZELVAN_API std::map<ioPath, std::vector<ioPath>> MakeDirectoryToFileListMap(
    const std::vector<ioPath>& files);

/// `dir / suffix` when `dir` does not already end in `suffix` (in any letter case) and that
/// folder exists; otherwise `dir`.
ZELVAN_API ioPath AddDirectorySuffixIfRequired(const ioPath& dir, const std::string& suffix);

/// The parent of `dir` when `dir` ends in `suffix` (in any letter case); otherwise `dir`.
ZELVAN_API ioPath RemoveDirectorySuffixIfRequired(const ioPath& dir, const std::string& suffix);

/// Whether the path, at most 255 bytes of UTF-8, ends in a file name the system accepts.
ZELVAN_API bool CheckValidFilename(const ioPath& path);

/// Gives *path the extension and, when that name is taken on disk or in *reserved, a free
/// numbered name in the same folder ("clip (1).mp4"). With `intoFolder`, *path is a folder and
/// the file is named "(1)" inside it. A null `reserved` reserves nothing; a null `path` does
/// nothing.
ZELVAN_API void UpdateFilePathIfExist(const std::set<ioPath>* reserved, bool intoFolder,
                                      const std::string& extension, ioPath* path);

}  // namespace Core
}  // namespace Zelvan
