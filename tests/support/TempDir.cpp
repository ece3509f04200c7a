/*
 * Gives tests a uniquely named folder for an object's lifetime, plus helpers that write and read
 * whole files as raw bytes and throw when a file cannot be opened.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>

namespace Zelvan {
namespace Testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/zelvan-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy, from which
  // the final name is then read.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
  path_ = buffer.data();
}

TempDir::~TempDir() {
  boost::system::error_code ignored;
  // A test may have removed the owner's rights to the folder, which would keep its contents from
  // being deleted. The error_code overloads report failure without throwing from the destructor.
  boost::filesystem::permissions(path_, boost::filesystem::owner_all, ignored);
  boost::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace Testing
}  // namespace Zelvan
