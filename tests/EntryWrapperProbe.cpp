// Prints what EntryWrapper hands its main function: argc, each argument and whether the array
// ends in null, each piece followed by a NUL byte. Exits with the main function's result.

#include <cstdio>
#include <exception>

#include "Core/Interfaces/EntryWrapper.h"

int main() {
  try {
    return Zelvan::Core::EntryWrapper([](int argc, char** argv) {
      std::printf("%d%c", argc, '\0');
      for (int i = 0; i < argc; ++i) std::printf("%s%c", argv[i], '\0');
      std::printf("%s%c", argv[argc] == nullptr ? "null" : "not null", '\0');
      return 40 + argc;
    });
  } catch (const std::exception& e) {
    std::printf("threw %s%c", e.what(), '\0');
    return 99;
  }
}
