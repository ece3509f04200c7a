// Prints the application folder as the library finds it, for tests that start this program with
// a chosen first argument.

#include <iostream>

#include "Core/Interfaces/FileUtils.h"

int main() {
  std::cout << Zelvan::Core::GetApplicationDir().utf8string();
  return 0;
}
