#pragma once

// A fresh folder under the system temporary folder for a benchmark's files, removed with
// everything in it when the program ends.

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

namespace Zelvan {
namespace Bench {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        boost::filesystem::temp_directory_path().string() + "/zelvan-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace Bench
}  // namespace Zelvan
