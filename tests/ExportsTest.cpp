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
      "Zelvan::Core::Utf8FromWstring(",
      "Zelvan::Core::GenerateStringUuid[abi:cxx11]()",
      "Zelvan::RefCountImpl::RefCountImpl()",
      "Zelvan::intrusive_ptr_add_ref(",
      "Zelvan::LockImpl::Lock_Impl()",
      "Zelvan::Core::Util::VersionFromString(",
      "Zelvan::Core::MD5Generate(",
      "Zelvan::Core::ProgressControllerStub::Create()",
      "Zelvan::Logging::SetLogLevel(",
      "Zelvan::Core::MemUtil::AllocateAligned(",
      "Zelvan::ioPath::wstring[abi:cxx11]() const",
      "operator==(Zelvan::ioPath const&, Zelvan::ioPath const&)",
      "operator<<(std::ostream&, Zelvan::ioPath const&)",
      "Zelvan::Core::CopyDir(Zelvan::ioPath const&, Zelvan::ioPath const&)",
      "Zelvan::Core::UpdateFilePathIfExist(",
      "Zelvan::Core::FileCache::FindRecord(",
      "Zelvan::Core::FileCache::CacheRecord::CacheRecord()",
      "typeinfo for Zelvan::Core::ICacheReadLock",
      "Zelvan::Core::CopyFiles(",
      "Zelvan::Core::DyLib::Open(Zelvan::ioPath const&)",
      "Zelvan::Core::AutoDetach::~AutoDetach()",
      "Zelvan::Core::AppLocations::GetLocations()",
      "typeinfo for Zelvan::Core::AppLocations",
      "Zelvan::Core::GetSystemVersion()",
      "Zelvan::Core::IsWindows7OrGreater()",
      "Zelvan::Core::GetUpTime()",
      "Zelvan::Core::IsProcessRunning(",
      "Zelvan::Core::MoveToTrash(Zelvan::ioPath const&)",
      "Zelvan::Core::EntryWrapperWchar(int, wchar_t**, std::function<int (int, char**)>)",
      "Zelvan::Core::SetSysEnvironmentVariable(",
      "Zelvan::Core::CoInitializer::operator=(Zelvan::Core::CoInitializer const&)",
      "Zelvan::Core::Hooker::Hooker(bool)",
      "typeinfo for Zelvan::Core::HookerPrintScreen",
      "Zelvan::Core::Property::SEPARATOR[abi:cxx11]",
      "Zelvan::Core::Property::DEFAULT_DOUBLE_EPS",
      "Zelvan::Core::Property::CopyChildrenFrom(Zelvan::Core::Property const&)",
      "Zelvan::Core::Property::operator==(Zelvan::Core::Property const&) const",
      "int Zelvan::Core::GetValue<int>(Zelvan::Core::Property const&)",
      "Zelvan::Core::swap(Zelvan::Core::Property&, Zelvan::Core::Property&)",
      "Zelvan::Core::RatioFromDoubleApprox(double, long long)",
      "Zelvan::Core::PrintCorePropertyValue(",
      "Zelvan::Core::PropertySerializer::Serialize(",
      "Zelvan::Core::PropertySerializer::Load(",
      "Zelvan::Core::PerformanceTimer::CLASS_NAME[abi:cxx11]",
      "Zelvan::Core::MakeStatistics(",
      "typeinfo for Zelvan::Core::Property",
  };
  ASSERT_FALSE(Symbols().empty());
  for (const char* symbol : exported) {
    EXPECT_NE(std::string::npos, Symbols().find(symbol)) << symbol;
  }
}

TEST(Exports, InternalsAreHidden) {
  const char* hidden[] = {
      "StackWalkerToOstream",
      "platform::FrameWalker",
      "AttachCallStack",
      "s_stackOutputMutex",
      "s_threadStackDebugInfo",
      "platform::CurrentModuleLoader",
      "platform::SystemProcessTable",
      "detail::UpTimeFrom",
      "s_languageNames",
      "SafeCanonical",
      "PrintScreenHandler",
      "X11KeyboardHookPlatform",
      "platform::InitializeApartment",
      "platform::ReadProcessArguments",
      "FileReadLock",
      "CopyFilesWorker",
      "SumSourceFileSizes",
      "CopyProgressRoutine",
      "MakeUniquePath",
      "SanitizeFileName",
      "AppendNumberIfExists",
      "ReplacePlatformCopy",
      "JsonOutputStream",
      "BoundedDepthHandler",
      "WriteJsonDouble",
      "MergeChildren",
  };
  ASSERT_FALSE(Symbols().empty());
  for (const char* symbol : hidden) {
    EXPECT_EQ(std::string::npos, Symbols().find(symbol)) << symbol;
  }
}

}  // namespace
