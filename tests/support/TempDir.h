#pragma once

#include <string>

namespace Zelvan {
namespace Testing {

/// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder's path, without a trailing separator.
  const std::string& path() const { return path_; }
  /// path() + "/" + relative.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

/// Writes `content` to the file at `path`, replacing it.
void WriteFile(const std::string& path, const std::string& content);
/// The whole content of the file at `path`; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace Testing
}  // namespace Zelvan
