// The search for a free file name must end for every wanted name and extension, and what it
// gives must be in the wanted folder, free and not reserved. The input is the wanted file name, a line
// break, then the extension; the first byte, when it is '+', asks for the into-folder form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include <boost/filesystem.hpp>

#include "Core/Interfaces/FileUtils.h"
#include "tests/support/TempDir.h"

using namespace Zelvan;
using namespace Zelvan::Core;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A folder with names already taken, so that the search has to number and clean names; removed
// at exit.
class TakenNames {
 public:
  TakenNames() {
    boost::filesystem::create_directory(folder / "sub");
    for (const char* taken : {"clip.mp4", "clip (1).mp4", "(1).mp4", "(1)", "   ", "x",
                              "sub/(1).mp4", "sub/(1) (1).mp4"}) {
      Zelvan::Testing::WriteFile(folder / taken, "");
    }
  }
  const std::string& path() const { return folder.path(); }

 private:
  Zelvan::Testing::TempDir folder;
};

const std::string& Folder() {
  static const TakenNames names;
  return names.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const bool intoFolder = !input.empty() && input[0] == '+';
  if (intoFolder) input.erase(0, 1);
  const size_t split = input.find('\n');
  const std::string name = input.substr(0, split);
  const std::string extension = split == std::string::npos ? "" : input.substr(split + 1);
  // Plain names and extensions only: a separator or NUL in either would name another folder,
  // and no name would name the folder itself.
  for (const std::string* text : {&name, &extension}) {
    if (text->find('/') != std::string::npos || text->find('\0') != std::string::npos) return 0;
  }
  if (name.empty() && !intoFolder) return 0;

  const ioPath folder{boost::filesystem::path(Folder())};
  ioPath path = folder / ioPath(boost::filesystem::path(name));
  const std::set<ioPath> reserved{folder / ioPath("clip (2).mp4"), folder / ioPath("(2).mp4")};
  try {
    UpdateFilePathIfExist(&reserved, intoFolder, extension, &path);
  } catch (const std::exception&) {
    return 0;  // malformed extension, or a name the file system cannot even look at
  }
  const ioPath wanted = folder / ioPath(boost::filesystem::path(name));
  Check(path.parent_path() == (intoFolder ? wanted : folder));
  Check(reserved.count(path) == 0);
  Check(!boost::filesystem::exists(path.utf8string()));
  return 0;
}
