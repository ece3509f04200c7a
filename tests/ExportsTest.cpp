// Reads the shared library's dynamic symbol table: the interface is exported, the rest hidden,
// and nothing of what the library links or instantiates from other libraries leaks out.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Lists the symbols the library defines and exports: -D picks the dynamic table and --defined-only
// leaves out what it imports. Returns an empty string if nm cannot be started, so callers have to
// check that they got something before trusting a search that finds nothing. The quotes let the
// path contain spaces.
std::string NmOutput(const std::string& options) {
  std::string command = "nm -D --defined-only " + options + " '" + ZELVAN_SHARED_LIBRARY_PATH + "'";
  // pclose also waits for nm to end. A unique_ptr does not call its deleter on null, so a failed
  // popen needs no special care.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0;) text.append(buffer, n);
  return text;
}

// Demangled, one symbol a line.
const std::string& Symbols() {
  // A function-local static, so nm runs once however many tests search the text.
  static const std::string symbols = NmOutput("-C");
  return symbols;
}

std::string Demangled(const std::string& name) {
  int status = 0;
  // The demangler returns memory from malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> text(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  // A name that is not a mangled C++ name, such as _edata, fails to demangle and is returned as it
  // stands.
  return status == 0 ? std::string(text.get()) : name;
}

// Whether `name` goes on at `pos` with a nested name in namespace Zelvan: "N", at most
// `qualifiers` of the member qualifiers K, V, R and O, then "6Zelvan".
bool NestedInZelvan(const std::string& name, size_t pos, size_t qualifiers) {
  // Traced on _ZNK6Zelvan6ioPath7wstring with pos 2: the N matches, K is skipped as a qualifier,
  // and 6Zelvan follows at position 4.
  if (pos >= name.size() || name[pos] != 'N') return false;
  ++pos;
  for (size_t i = 0; i < qualifiers && pos < name.size() && std::strchr("KVRO", name[pos]); ++i) {
    ++pos;
  }
  // The 6 is the length the mangling puts before a name, so a namespace that merely starts with
  // the same letters, written 7Zelvan2, does not match.
  return name.compare(pos, 7, "6Zelvan") == 0;
}

// Whether a mangled name belongs to the library: the entity it names, or whose vtable, typeinfo,
// thunk or static local it is, lies in namespace Zelvan, or it is an operator at global scope
// over the library's types.
bool IsOurs(const std::string& name) {
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  const auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  // Two qualifiers are allowed because a member function can be both const and ref-qualified.
  if (startsWith("_ZN")) return NestedInZelvan(name, 2, 2);
  if (startsWith("_ZGVZ")) return NestedInZelvan(name, 4, 1);
  if (startsWith("_ZZ")) return NestedInZelvan(name, 2, 1);
  // More than four characters, so that the reads at positions 3 and 4 stay inside the name.
  if (startsWith("_ZT") && name.size() > 4) {
    if (std::strchr("VTIS", name[3])) {
      size_t pos = 4;
      // Type data also exists for pointers: in _ZTSPN6Zelvan the P stands before the nested name,
      // and a K would follow it for a pointer to const.
      if (name[pos] == 'P') ++pos;
      if (name[pos] == 'K') ++pos;
      return NestedInZelvan(name, pos, 0);
    }
    if (name[3] == 'h' || name[3] == 'v') {
      // A thunk puts its offsets before the target's name. They consist of digits, underscores and
      // a lower-case n for minus, so the first capital N opens the target: in _ZTv0_n24_N6Zelvan
      // it is at position 10, right after an underscore.
      const size_t pos = name.find('N', 4);
      return pos != std::string::npos && name[pos - 1] == '_' && NestedInZelvan(name, pos, 1);
    }
    return false;
  }
  // An operator's code is two lower-case letters, such as eq or ls, whereas an ordinary global
  // function has its name's length there. The casts matter because islower is undefined for
  // negative values.
  if (startsWith("_Z") && name.size() > 4 && std::islower(static_cast<unsigned char>(name[2])) &&
      std::islower(static_cast<unsigned char>(name[3]))) {
    // The first nested name among the parameters decides. In _ZlsRSoRKN6Zelvan6ioPathE the stream
    // is abbreviated to So, so the search passes over it and lands on ioPath.
    const size_t pos = name.find('N', 4);
    return pos != std::string::npos && NestedInZelvan(name, pos, 0);
  }
  return false;
}

// Whether it is the run-time type data of the class Boost wraps around one of the library's
// exceptions when it is thrown, which hosts meet when they catch it.
bool IsThrownWrapperOfOurs(const std::string& name) {
  if (name.rfind("_ZT", 0) != 0 || name.size() < 4 || !std::strchr("VTIS", name[3])) return false;
  // Which of the two wrappers a thrown exception gets depends on the Boost in use, so both are
  // accepted.
  for (const char* wrapper : {"N5boost16exception_detail10clone_implI", "N5boost10wrapexceptI"}) {
    const size_t length = std::strlen(wrapper);
    if (name.compare(4, length, wrapper) == 0) return NestedInZelvan(name, 4 + length, 0);
  }
  return false;
}

TEST(Exports, InterfaceIsVisible) {
  // Entries are matched as plain substrings of the demangled list. Those that stop at the opening
  // parenthesis hold whatever the parameter types are. The [abi:cxx11] mark is what libstdc++'s
  // newer string type adds to a name.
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
      "typeinfo for boost::exception_detail::clone_impl<Zelvan::Core::PropertyException>",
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
  // Names are given without their parameters, and mostly without their namespace, so that a leaked
  // overload, member or template instance mentioning one is caught as well.
  const char* hidden[] = {
      "StackWalkerToOstream",
      "platform::FrameWalker",
      "AttachCallStack",
      "s_stackOutputMutex",
      "s_threadStackDebugInfo",
      "platform::CurrentModuleLoader",
      "platform::CurrentProcessTable",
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
      "backtrace_",
  };
  // Without this check an empty list, as after a failed nm, would pass the test, since nothing can
  // be found in it.
  ASSERT_FALSE(Symbols().empty());
  for (const char* symbol : hidden) {
    EXPECT_EQ(std::string::npos, Symbols().find(symbol)) << symbol;
  }
}

TEST(Exports, NothingForeignIsExported) {
  // The names stay mangled here, both because IsOurs reads the mangled form and because they hold
  // no spaces, so each line splits into exactly three words.
  std::istringstream lines(NmOutput(""));
  int symbols = 0;
  std::string address, kind, name;
  while (lines >> address >> kind >> name) {
    ++symbols;
    EXPECT_TRUE(IsOurs(name) || IsThrownWrapperOfOurs(name)) << Demangled(name);
  }
  // Guards against passing on empty output, where the loop would check nothing.
  EXPECT_LT(0, symbols);
}

TEST(Exports, ForeignSymbolsAreRecognised) {
  struct Case {
    const char* name;
    bool ours;
  };
  // Several of the foreign names carry 6Zelvan inside a template argument, such as a std::vector
  // of ioPath. They must still count as foreign, because the entity itself belongs to std.
  const Case cases[] = {
      {"_ZN6Zelvan4Core8PropertyC1Ev", true},
      {"_ZNK6Zelvan6ioPath7wstringB5cxx11Ev", true},
      {"_ZN6Zelvan4Core8GetValueIiEET_RKNS0_8PropertyE", true},
      {"_ZTIN6Zelvan4Core20WrongTypeIsRequestedE", true},
      {"_ZTSPN6Zelvan4Core13JsonException13TagParseErrorE", true},
      {"_ZTv0_n24_N6Zelvan9ExceptionD1Ev", true},
      {"_ZeqRKN6Zelvan6ioPathES2_", true},
      {"_ZlsRSoRKN6Zelvan6ioPathE", true},
      {"backtrace_pcinfo", false},
      {"_ZTIN5boost9exceptionE", false},
      {"_ZNSt6vectorIN6Zelvan6ioPathESaIS1_EE17_M_realloc_insertIJRKS1_EEEvN9__gnu_cxx17__"
       "normal_iteratorIPS1_S3_EEDpOT_",
       false},
      {"_ZThn16_NSt6vectorIN6Zelvan6ioPathESaIS1_EED1Ev", false},
      {"_ZZNSt19_Sp_make_shared_tag5_S_tiEvE5__tag", false},
      {"_edata", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ours, IsOurs(c.name)) << Demangled(c.name);
  EXPECT_TRUE(IsThrownWrapperOfOurs(
      "_ZTIN5boost16exception_detail10clone_implIN6Zelvan4Core17PropertyExceptionEEE"));
  // Here the wrapper's argument starts with NS0_, a reference back to Boost's own namespace, so
  // the wrapped exception is not the library's.
  EXPECT_FALSE(IsThrownWrapperOfOurs(
      "_ZTIN5boost16exception_detail10clone_implINS0_19error_info_injectorISt12logic_errorEEEE"));
}

}  // namespace
