/*
 * Answers questions about files and folders by path and creates, copies, groups and removes them,
 * mostly by way of ioPath and Boost.Filesystem. CopyDir starts a recursive copy in CopyTree, which
 * passes one chain of open folders down and stops at the first folder that fails. The two suffix
 * functions share one comparison of a folder's last name. No state is kept between calls.
 */
#include "Core/Interfaces/FileUtils.h"

#include <algorithm>
#include <exception>
#include <locale>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "Core/Interfaces/detail/Throw.h"
#include "Core/Interfaces/linux/CommandLine.h"

namespace Zelvan {
namespace Core {

namespace {

// Folders on the way down a copy, sources and copies alike. A linked folder that is one of them
// would make the copy descend forever.
using FolderChain = std::vector<boost::filesystem::path>;

// Compares by file identity, not by spelling, so a link is recognized by the folder it leads to. A
// pair that cannot be compared counts as different.
bool LeadsBackIntoChain(const ioPath& folder, const FolderChain& chain) {
  const boost::filesystem::path target(folder.utf8string());
  return std::any_of(chain.begin(), chain.end(), [&](const boost::filesystem::path& visited) {
    boost::system::error_code error;
    return boost::filesystem::equivalent(target, visited, error);
  });
}

bool CopyTree(const ioPath& from, const ioPath& to, FolderChain* chain) {
  if (!from.exists() || !from.is_directory()) return false;
  try {
    if (to.exists()) {
      if (!to.is_directory()) return false;  // nothing could be copied into it
    } else if (!ioPath::create_directory(to)) {
      return false;
    }
  } catch (const boost::filesystem::filesystem_error&) {
    return false;
  }
  chain->emplace_back(from.utf8string());
  chain->emplace_back(to.utf8string());
  const boost::filesystem::directory_iterator end;
  for (auto it = from.iterator(); it != end; ++it) {
    try {
      const ioPath entry(it->path());
      const ioPath target = to / entry.filename();
      if (entry.is_directory()) {
        // Also covers a copy into its own source: with /a copied into /a/b, the entry /a/b is
        // already in the chain and is passed over.
        if (LeadsBackIntoChain(entry, *chain)) continue;
        if (!CopyTree(entry, target, chain)) return false;
      } else {
        ioPath::copy_file(entry, target);  // a file that cannot be copied is skipped
      }
    } catch (const boost::filesystem::filesystem_error&) {
      return false;
    }
  }
  // Takes off this folder's own pair, so the chain holds only the folders above the next entry and
  // a link to an already finished sibling is still copied. Failures skip this, since they end the
  // whole copy.
  chain->resize(chain->size() - 2);
  return true;
}

// The whole last name must match: "/data/Cache" ends in "cache", "/data/MyCache" does not.
bool EndsInSuffix(const ioPath& dir, const std::string& suffix) {
  return boost::algorithm::iequals(dir.filename().utf8string(), suffix, std::locale());
}

}  // namespace

bool FileExists(const ioPath& path) { return path.exists(); }

bool RemoveFile(const ioPath& path) {
  ioPath preferred(path);
  preferred.make_preferred();
  if (!preferred.exists() || !preferred.is_regular_file()) return false;
  // Only an exception from the removal itself becomes false; one from the checks above reaches the
  // caller.
  try {
    return preferred.remove();
  } catch (const std::exception&) {
    return false;
  }
}

bool RemoveDir(const ioPath& path) {
  if (!path.exists() || !path.is_directory()) return false;
  try {
    return path.remove_all() != 0;
  } catch (const boost::filesystem::filesystem_error&) {
    return false;
  }
}

bool CopyDir(const ioPath& from, const ioPath& to) {
  FolderChain chain;
  return CopyTree(from, to, &chain);
}

ioPath GenerateTempDir() {
  try {
    boost::uuids::random_generator generator;
    const ioPath dir = ioPath::temp_directory_path() / ioPath(boost::uuids::to_string(generator()));
    ioPath::create_directory(dir);
    return dir;
  } catch (...) {
    ZELVAN_THROW_EXCEPTION(
        AppendCallStackToWhat(std::logic_error("Unable to create temp dirrectory")));
  }
}

// An argument "/opt/app/tool" gives "/opt/app"; a bare "tool" gives an empty path, as does an
// empty argument list.
ioPath GetApplicationDir() {
  const std::vector<std::string> arguments = platform::ReadProcessArguments();
  if (arguments.empty()) return ioPath();
  // The program's name is taken as the system gave it, whatever its encoding.
  return ioPath(boost::filesystem::path(arguments.front())).parent_path();
}

std::map<ioPath, std::vector<ioPath>> MakeDirectoryToFileListMap(
    const std::vector<ioPath>& files) {
  std::map<ioPath, std::vector<ioPath>> folders;
  // Creates each folder's empty list first; the loop below fills them, dropping repeated paths.
  for (const ioPath& file : files) folders[file.parent_path()];
  for (auto& [folder, list] : folders) {
    for (const ioPath& file : files) {
      if (file.parent_path() == folder && std::find(list.begin(), list.end(), file) == list.end()) {
        list.push_back(file);
      }
    }
  }
  return folders;
}

ioPath AddDirectorySuffixIfRequired(const ioPath& dir, const std::string& suffix) {
  if (EndsInSuffix(dir, suffix)) return dir;
  const ioPath withSuffix = dir / ioPath(suffix);
  return withSuffix.exists() ? withSuffix : dir;
}

ioPath RemoveDirectorySuffixIfRequired(const ioPath& dir, const std::string& suffix) {
  return EndsInSuffix(dir, suffix) ? dir.parent_path() : dir;
}

}  // namespace Core
}  // namespace Zelvan
