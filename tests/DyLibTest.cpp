/*
 * Tests loading, lookup, unloading and error texts of DyLib, partly against real modules and
 * partly against a fake loader. The real-module tests ask the system's dynamic loader whether a
 * module is still in the process, since DyLib's own IsOpen says nothing about that after a detach.
 * FakeLoader replaces the platform loader for as long as it lives, which makes failed unloads and
 * chosen error texts possible. Loaded modules are process-wide state, so a test that leaves one
 * behind has to unload it before the next check.
 */
#include "Core/Interfaces/DyLib.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

#include "Core/Interfaces/linux/ModuleLoader.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

// Module A answers 1 and module B answers 2, so the result of Answer tells which of them is
// loaded.
const std::string kModuleA = ZELVAN_TEST_MODULE_A;
const std::string kModuleB = ZELVAN_TEST_MODULE_B;

bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD returns a handle only if the module is already loaded, but that handle still
  // counts as a reference. It has to be closed, or the query itself would keep the module in
  // memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// Unloads a module that a test left loaded on purpose.
void Unload(const std::string& path) {
  while (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    // One close gives back the reference just taken by the query, the other a reference that the
    // test left behind. The loop repeats until the query finds nothing.
    dlclose(handle);
    dlclose(handle);
  }
}

int Answer(DyLib& lib) {
  auto* answer = reinterpret_cast<int (*)()>(lib.GetProc("ZelvanTestModuleAnswer"));
  return answer != nullptr ? answer() : -1;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(DyLibLoading, LoadsASystemModuleAndFindsItsEntryPoints) {
  DyLib lib{ioPath("libm.so.6")};
  ASSERT_TRUE(lib.IsOpen()) << lib.GetErrorDescription();
  EXPECT_EQ("", lib.GetErrorDescription());
  void* system = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(dlsym(system, "cos"), lib.GetProc("cos"));
  dlclose(system);

  EXPECT_EQ(nullptr, lib.GetProc("zelvan_no_such_entry"));
  const std::string text = lib.GetErrorDescription();
  EXPECT_TRUE(StartsWith(
      text, "Cannot find entry point 'zelvan_no_such_entry' in 'libm.so.6', additional info: "))
      << text;
  // DyLib's own wording names the entry at position 25, so a search from 70 can only find it in
  // the loader's part.
  EXPECT_NE(std::string::npos, text.find("zelvan_no_such_entry", 70)) << text;  // the loader's
  EXPECT_TRUE(lib.IsOpen());
  EXPECT_NE(nullptr, lib.GetProc("sin"));
  // A successful lookup clears the text left by the failed one.
  EXPECT_EQ("", lib.GetErrorDescription());
}

TEST(DyLibLoading, LoadsAndUnloadsABuiltModule) {
  {
    DyLib lib{ioPath(kModuleA)};
    EXPECT_EQ(1, Answer(lib));
    EXPECT_TRUE(IsLoaded(kModuleA));
    lib.Close();
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ("", lib.GetErrorDescription());
    EXPECT_FALSE(IsLoaded(kModuleA));
    ASSERT_TRUE(lib.Open(ioPath(kModuleA)));
  }
  EXPECT_FALSE(IsLoaded(kModuleA));  // the destructor unloads
}

TEST(DyLibLoading, OpenOverALoadedModuleUnloadsItFirst) {
  DyLib lib{ioPath(kModuleA)};
  ASSERT_TRUE(lib.Open(ioPath(kModuleB)));
  EXPECT_FALSE(IsLoaded(kModuleA));
  EXPECT_EQ(2, Answer(lib));
  // The old module is unloaded even though the new one cannot be opened, so a failed Open leaves
  // the object empty and does not fall back to module B.
  EXPECT_FALSE(lib.Open(ioPath(kModuleA + ".missing")));
  EXPECT_FALSE(IsLoaded(kModuleB));
  EXPECT_FALSE(lib.IsOpen());
}

TEST(DyLibLoading, RefusesBadModulePathsWithTheirFailureText) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "not-a-module.so", "text");
  const std::vector<std::string> paths = {
      dir / "missing.so",
      dir / "not-a-module.so",
      dir / "\xFF\xFE.so",                  // not UTF-8
      kModuleA + std::string("\0.x", 3),    // would load module A if cut at the NUL
      "",                                   // would hand back the main program
  };
  for (const std::string& path : paths) {
    DyLib lib;
    // A native path keeps bytes that the UTF-8 constructors would refuse.
    EXPECT_FALSE(lib.Open(ioPath(boost::filesystem::path(path)))) << path;
    EXPECT_FALSE(lib.IsOpen());
    const std::string prefix = "Cannot load module '" + path + "', additional info: ";
    const std::string text = lib.GetErrorDescription();
    EXPECT_TRUE(StartsWith(text, prefix)) << text;
    // Something must follow the prefix, so each refusal carries a reason, including those for the
    // empty path and the embedded NUL.
    EXPECT_GT(text.size(), prefix.size()) << text;
    EXPECT_NE('\n', text.back());
  }
  EXPECT_FALSE(IsLoaded(kModuleA));
}

TEST(DyLibEntryPoints, ReportsWhyAnEntryPointIsNotFound) {
  DyLib empty;
  EXPECT_EQ(nullptr, empty.GetProc("ZelvanTestModuleAnswer"));
  EXPECT_EQ("Cannot find entry point in empty module", empty.GetErrorDescription());

  DyLib lib{ioPath(kModuleA)};
  // The explicit length of 24 covers the 22 letters, the NUL and the x. Cut at the NUL, the name
  // would match the real entry point and the lookup would succeed.
  const std::string cut("ZelvanTestModuleAnswer\0x", 24);
  EXPECT_EQ(nullptr, lib.GetProc(cut));
  EXPECT_TRUE(StartsWith(lib.GetErrorDescription(),
                         "Cannot find entry point '" + cut + "' in '" + kModuleA + "', "))
      << lib.GetErrorDescription();
  EXPECT_EQ(nullptr, lib.GetProc(""));
  EXPECT_EQ(1, Answer(lib));
}

TEST(DyLibClosing, CloseWithNothingLoadedIsAFailedUnload) {
  DyLib lib;
  lib.Close();
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_TRUE(StartsWith(lib.GetErrorDescription(), "Cannot unload module '', additional info: "))
      << lib.GetErrorDescription();
}

TEST(DyLibClosing, DetachLeavesTheModuleLoaded) {
  // The fields detach and clearFlag matter only when guard is true; otherwise the case calls
  // Detach directly.
  struct Case {
    const char* what;
    bool guard;
    bool detach;
    bool clearFlag;  // SetDetach(false) after construction
    bool staysLoaded;
  };
  const Case cases[] = {
      {"Detach", false, false, false, true},
      {"AutoDetach(true)", true, true, false, true},
      {"AutoDetach(false)", true, false, false, false},
      {"AutoDetach(true) then SetDetach(false)", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      DyLib lib{ioPath(kModuleA)};
      ASSERT_TRUE(lib.IsOpen());
      if (!c.guard) {
        lib.Detach();
        EXPECT_FALSE(lib.IsOpen());
        EXPECT_EQ("", lib.GetErrorDescription());
      } else {
        // The guard acts when this block ends, so the check after it already sees the outcome.
        AutoDetach guard(lib, c.detach);
        if (c.clearFlag) guard.SetDetach(false);
      }
      // A detached object is empty although its module stays loaded; one that was not detached is
      // still open and unloads the module in its destructor at the end of this block.
      EXPECT_EQ(!c.staysLoaded, lib.IsOpen());
    }
    EXPECT_EQ(c.staysLoaded, IsLoaded(kModuleA));
    Unload(kModuleA);
  }
}

// A loader that answers as told and counts what reaches it.
class FakeLoader : public platform::ModuleLoader {
 public:
  // Any non-null pointer serves as a handle, so every path opens, whether or not such a file
  // exists.
  void* Open(const std::string&) override { return this; }
  bool Close(void*) override {
    ++closes;
    return closeSucceeds;
  }
  void* GetProc(void*, const std::string&) override { return nullptr; }
  std::string LastError() override { return lastError; }

  bool closeSucceeds = false;
  std::string lastError;
  int closes = 0;

 private:
  // Declared last, so it is set up after the other members and removed before them. Tests create
  // the loader before the DyLib, whose destructor then still reaches the fake.
  Testing::ScopedSeam<platform::ReplaceModuleLoader> seam{*this};
};

TEST(DyLibClosing, FailedUnloadNamesTheModuleAndLeavesTheObjectEmpty) {
  FakeLoader loader;
  loader.lastError = "module is busy";
  DyLib lib{ioPath("/opt/codecs/viewer.so")};
  ASSERT_TRUE(lib.IsOpen());
  lib.Close();
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_EQ("Cannot unload module '/opt/codecs/viewer.so', additional info: module is busy",
            lib.GetErrorDescription());
  EXPECT_EQ(nullptr, lib.GetProc("Entry"));
  // The failed unload is not tried again: the object has given up its handle, so the lookup above
  // stops before it reaches the loader.
  EXPECT_EQ(1, loader.closes);
}

TEST(DyLibClosing, LoaderTextLosesTrailingWhiteSpaceAndNoTextIsUndefined) {
  // Trimming keeps the first character even if it is white space, so a blank text becomes one
  // space. Only a text that is empty from the start turns into "Undefined".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cannot open shared object file \r\n", "cannot open shared object file"},
      {" \t\n", " "},
      {"", "Undefined"},
  };
  for (const auto& [loaderText, description] : cases) {
    FakeLoader loader;
    loader.lastError = loaderText;
    DyLib lib{ioPath("viewer.so")};
    EXPECT_EQ(nullptr, lib.GetProc("Entry"));
    EXPECT_EQ("Cannot find entry point 'Entry' in 'viewer.so', additional info: " + description,
              lib.GetErrorDescription());
    // Set before lib goes out of scope, so that the unload in its destructor succeeds.
    loader.closeSucceeds = true;
  }
}

TEST(DyLibNames, PlatformModuleNameAppendsTheSuffixToTheWholeName) {
  // The suffix is added without looking at the name, so one that already ends in .so gets a
  // second, and an empty name becomes the suffix alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"viewer", "viewer.so"},
      {"plugins/codec", "plugins/codec.so"},
      {"codec.so", "codec.so.so"},
      {"", ".so"},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(file, GetPlatformModuleName(ioPath(name)).utf8string());
  }
  EXPECT_TRUE(GetLibraryPath(SysPaths::Library).empty());
}

}  // namespace
