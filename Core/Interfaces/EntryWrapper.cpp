/*
 * Hands a main function its arguments as writable, zero-terminated UTF-8 strings. EntryWrapper
 * widens the process's arguments and passes them to EntryWrapperWchar, so both share one
 * conversion and one layout. EntryWrapperWchar converts and measures every argument first, then
 * packs them into a single buffer.
 */
#include "Core/Interfaces/EntryWrapper.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Core/Interfaces/TextConversions.h"
#include "Core/Interfaces/linux/CommandLine.h"

namespace Zelvan {
namespace Core {

int EntryWrapper(std::function<int(int, char**)> mainFunction) {
  std::vector<std::wstring> arguments;
  for (const std::string& argument : platform::ReadProcessArguments()) {
    arguments.push_back(WstringFromUtf8(argument));
  }
  std::vector<wchar_t*> argv;
  argv.reserve(arguments.size() + 1);
  // These pointers lead into the strings themselves, so the vector must not change from here on.
  for (std::wstring& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return EntryWrapperWchar(static_cast<int>(arguments.size()), argv.data(),
                           std::move(mainFunction));
}

int EntryWrapperWchar(int argc, wchar_t** argv, std::function<int(int, char**)> mainFunction) {
  // No array of argc + 1 entries can be made; refused before any argument is read.
  if (argc < 0) throw std::bad_alloc();

  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  size_t bufferSize = 0;
  for (int i = 0; i < argc; ++i) {
    const wchar_t* begin = argv[i];
    arguments.push_back(Utf8FromWstring(begin, begin + std::char_traits<wchar_t>::length(begin)));
    bufferSize += arguments.back().size() + 1;
  }

  // One buffer holds every argument back to back, each with its zero byte.
  std::vector<char> buffer(bufferSize);
  // The extra entry stays null and ends the array, even when argc is 0.
  std::vector<char*> pointers(static_cast<size_t>(argc) + 1, nullptr);
  char* next = buffer.data();
  for (int i = 0; i < argc; ++i) {
    const std::string& argument = arguments[static_cast<size_t>(i)];
    // The size plus 1 takes the zero byte along: "ab" and "c" fill 5 bytes, with pointers at
    // offsets 0 and 3.
    std::memcpy(next, argument.c_str(), argument.size() + 1);
    pointers[static_cast<size_t>(i)] = next;
    next += argument.size() + 1;
  }
  return mainFunction(argc, pointers.data());
}

}  // namespace Core
}  // namespace Zelvan
