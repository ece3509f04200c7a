#include "Core/Interfaces/linux/ModuleLoader.h"

#include <dlfcn.h>

#include "Core/Interfaces/detail/ContainsNul.h"
#include "Core/Interfaces/detail/Seam.h"

namespace Zelvan {
namespace Core {
namespace platform {
namespace {

// Failures found before the system is asked; dlerror() knows nothing of them.
thread_local const char* s_refusal = nullptr;

class SystemModuleLoader final : public ModuleLoader {
 public:
  void* Open(const std::string& path) override {
    Reset();
    // An empty name would hand back the main program instead of failing.
    if (path.empty()) return Refuse("empty module path");
    if (detail::ContainsNul(path)) return Refuse("module path contains a NUL character");
    return dlopen(path.c_str(), RTLD_NOW);
  }

  bool Close(void* handle) override {
    Reset();
    if (handle == nullptr) {
      Refuse("invalid module handle");
      return false;
    }
    return dlclose(handle) == 0;
  }

  void* GetProc(void* handle, const std::string& name) override {
    Reset();
    if (detail::ContainsNul(name)) return Refuse("entry point name contains a NUL character");
    return dlsym(handle, name.c_str());
  }

  std::string LastError() override {
    if (s_refusal != nullptr) return s_refusal;
    const char* text = dlerror();
    return text != nullptr ? text : "";
  }

 private:
  // glibc replaces the thread's dlerror() state at every call, so none is cleared here.
  static void Reset() { s_refusal = nullptr; }

  static void* Refuse(const char* reason) {
    s_refusal = reason;
    return nullptr;
  }
};

ModuleLoader& SystemLoader() {
  static SystemModuleLoader loader;
  return loader;
}

detail::SeamSlot<ModuleLoader, SystemLoader> s_moduleLoader;

}  // namespace

ModuleLoader::~ModuleLoader() = default;

ModuleLoader& CurrentModuleLoader() {
  return s_moduleLoader.Current();
}

ModuleLoader* ReplaceModuleLoader(ModuleLoader* replacement) {
  return s_moduleLoader.Replace(replacement);
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
