// Reads the shared library's dynamic symbol table: the interface is exported, the rest hidden.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string DynamicSymbols() {
  std::string command = std::string("nm -D -C --defined-only '") + ZELVAN_SHARED_LIBRARY_PATH + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0;) text.append(buffer, n);
  return text;
}

const std::string& Symbols() {
  static const std::string symbols = DynamicSymbols();
  return symbols;
}

TEST(Exports, InterfaceIsVisible) {
  const char* exported[] = {
      "Zelvan::GetCallStack[abi:cxx11]()",
      "Zelvan::Core::StackTrace::StackTrace()",
      "Zelvan::Core::StackTrace::kMaxTraces",
      "Zelvan::Core::StackTrace::s_logsInitialized",
      "Zelvan::Core::StackDebugInfo::Descr::Descr(char const*, char const*)",
      "Zelvan::Core::MemoryException::MemoryException(std::__cxx11::basic_string",
      "Zelvan::Core::IndexIsOutOfBound::IndexIsOutOfBound(Zelvan::Core::IndexIsOutOfBound&&)",
      "typeinfo for Zelvan::Core::WrongTypeIsRequested",
      "typeinfo for Zelvan::Exception",
  };
  ASSERT_FALSE(Symbols().empty());
  for (const char* symbol : exported) {
    EXPECT_NE(std::string::npos, Symbols().find(symbol)) << symbol;
  }
}

TEST(Exports, InternalsAreHidden) {
  const char* hidden[] = {
      "StackWalkerToOstream",
      "platform::StackWalker",
      "AttachCallStack",
      "s_stackOutputMutex",
      "s_threadStackDebugInfo",
  };
  ASSERT_FALSE(Symbols().empty());
  for (const char* symbol : hidden) {
    EXPECT_EQ(std::string::npos, Symbols().find(symbol)) << symbol;
  }
}

}  // namespace
