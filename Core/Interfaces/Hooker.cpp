#include "Core/Interfaces/Hooker.h"

#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "Core/Interfaces/linux/KeyboardHookPlatform.h"

namespace Zelvan {
namespace Core {

/// One registration with the keyboard hook.
class PrintScreenHandler {
 public:
  PrintScreenHandler(const std::function<void()>& onPress, const std::function<void()>& onRelease);
  PrintScreenHandler(const PrintScreenHandler&) = delete;
  PrintScreenHandler& operator=(const PrintScreenHandler&) = delete;
  ~PrintScreenHandler();

  // Shared so that a dispatch keeps a function alive while it runs, even when the function
  // destroys its own handler.
  const std::shared_ptr<const std::function<void()>> onPress;
  const std::shared_ptr<const std::function<void()>> onRelease;
  // Tells a handler from a later one that took its address.
  const std::uint64_t serial;
};

namespace {

using platform::KeyboardEvent;

// One lock for the registry and the dispatch: events arrive on the hook's own thread, and a
// handler may create or destroy hooks from inside a dispatch, so it is recursive. Never
// destroyed, so that objects destroyed during exit can still take it.
std::recursive_mutex& RegistryMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

// Dispatches in progress on this thread; exit-time clean-up run from a handler must not wait for
// threads that wait on the lock this thread holds.
thread_local int s_dispatchDepth = 0;

long KeyboardProc(int code, unsigned message, const KeyboardEvent* event);

class KeyboardHook {
 public:
  KeyboardHook();
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;
  ~KeyboardHook();

  void Dispatch(bool pressed);

  std::vector<PrintScreenHandler*> handlers;

 private:
  platform::KeyboardHookPlatform& hookPlatform;
  const platform::HookHandle hook;
  bool lastPressed = false;
};

std::unique_ptr<KeyboardHook> s_keyboardHook;

KeyboardHook::KeyboardHook()
    : hookPlatform(platform::CurrentKeyboardHookPlatform()), hook(hookPlatform.Install(&KeyboardProc)) {
  if (hook) {
    LOG(INFO) << "Keyboard hook installed";
  } else {
    LOG(WARNING) << "Cannot install keyboard hook";
  }
}

KeyboardHook::~KeyboardHook() {
  if (hookPlatform.Uninstall(hook)) {
    LOG(INFO) << "Keyboard hook uninstalled";
  } else {
    LOG(WARNING) << "Cannot uninstall keyboard hook";
  }
}

// The handler registered as `handler` with `serial`, if it still is.
PrintScreenHandler* Registered(PrintScreenHandler* handler, std::uint64_t serial) {
  if (!s_keyboardHook) return nullptr;
  const auto& handlers = s_keyboardHook->handlers;
  if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) return nullptr;
  return handler->serial == serial ? handler : nullptr;
}

// A handler may destroy any handler, this registry included, so after the first call nothing
// here touches the registry, and each handler is looked up again before it is called. Handlers
// added during a dispatch are called from the next one on.
void KeyboardHook::Dispatch(bool pressed) {
  if (pressed == lastPressed) return;
  lastPressed = pressed;
  std::vector<std::pair<PrintScreenHandler*, std::uint64_t>> registrations;
  registrations.reserve(handlers.size());
  for (PrintScreenHandler* handler : handlers) registrations.emplace_back(handler, handler->serial);
  for (const auto& registration : registrations) {
    PrintScreenHandler* handler = Registered(registration.first, registration.second);
    if (!handler) continue;
    const std::shared_ptr<const std::function<void()>> function =
        pressed ? handler->onPress : handler->onRelease;
    if (!*function) continue;
    // A throwing handler must not keep the others from their call, nor end the hook's thread.
    try {
      (*function)();
    } catch (const std::exception& e) {
      LOG(ERROR) << "Keyboard handler failed: " << e.what();
    } catch (...) {
      LOG(ERROR) << "Keyboard handler failed";
    }
  }
}

long KeyboardProc(int code, unsigned message, const KeyboardEvent* event) {
  {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    const bool pressed = message == platform::kKeyDown || message == platform::kSysKeyDown;
    const bool released = message == platform::kKeyUp || message == platform::kSysKeyUp;
    if (code == platform::kHookAction && (pressed || released) && event &&
        event->vkCode == platform::kPrintScreenKey && s_keyboardHook) {
      struct Depth {
        Depth() { ++s_dispatchDepth; }
        ~Depth() { --s_dispatchDepth; }
      } depth;
      s_keyboardHook->Dispatch(pressed);
      return 1;
    }
  }
  return platform::CurrentKeyboardHookPlatform().CallNextHook(code, message, event);
}

std::atomic<std::uint64_t> s_nextSerial{1};

// At exit a registry that still exists is destroyed, which removes the hook.
struct KeyboardHookExitCleanup {
  ~KeyboardHookExitCleanup() {
    {
      std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
      std::unique_ptr<KeyboardHook> registry = std::move(s_keyboardHook);
    }
    platform::JoinRemovedHookThreads(s_dispatchDepth == 0);
  }
} s_exitCleanup;

}  // namespace

PrintScreenHandler::PrintScreenHandler(const std::function<void()>& press,
                                       const std::function<void()>& release)
    : onPress(std::make_shared<const std::function<void()>>(press)),
      onRelease(std::make_shared<const std::function<void()>>(release)),
      serial(s_nextSerial++) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (s_keyboardHook) {
    s_keyboardHook->handlers.push_back(this);
    return;
  }
  auto registry = std::make_unique<KeyboardHook>();
  registry->handlers.push_back(this);
  s_keyboardHook = std::move(registry);
}

PrintScreenHandler::~PrintScreenHandler() {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  if (!s_keyboardHook) return;
  auto& handlers = s_keyboardHook->handlers;
  handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
  if (handlers.empty()) {
    std::unique_ptr<KeyboardHook> emptied = std::move(s_keyboardHook);  // cleared first
  }
}

Hooker::Hooker(bool hookingWanted) {
  LOG(INFO) << (hookingWanted ? "Trying to install keyboard hook" : "No keyboard hooking");
}

Hooker::Hooker(const Hooker&) {}

Hooker& Hooker::operator=(const Hooker&) { return *this; }

Hooker::~Hooker() = default;

HookerPrintScreen::HookerPrintScreen(const std::function<void()>& onPress,
                                     const std::function<void()>& onRelease)
    : Hooker(true), handler(std::make_shared<PrintScreenHandler>(onPress, onRelease)) {}

HookerPrintScreen::HookerPrintScreen(const HookerPrintScreen& other)
    : Hooker(other), handler(other.handler) {}

// The new handler is taken before the old one is let go, so self-assignment keeps it.
HookerPrintScreen& HookerPrintScreen::operator=(const HookerPrintScreen& other) {
  Hooker::operator=(other);
  handler = other.handler;
  return *this;
}

HookerPrintScreen::~HookerPrintScreen() = default;

}  // namespace Core
}  // namespace Zelvan
