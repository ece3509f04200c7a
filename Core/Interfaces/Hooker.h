#pragma once

// Keyboard hooks: HookerPrintScreen calls its handler whenever the Print Screen key is pressed.
// Implemented in Hooker.cpp over the X11 hook of linux/KeyboardHookPlatform.cpp.

#include <functional>
#include <memory>

#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// Base of the keyboard hooks; it only logs whether hooking is wanted.
class ZELVAN_API Hooker {
 public:
  /// Logs whether hooking is wanted.
  explicit Hooker(bool hookingWanted = false);
  Hooker(const Hooker&);
  Hooker& operator=(const Hooker&);
  virtual ~Hooker();
};

class PrintScreenHandler;

/// Takes the Print Screen key from the rest of the system while it lives and reports its presses
/// and releases to the two functions, on the hook's own event thread. Copies share one
/// registration.
class ZELVAN_API HookerPrintScreen : public Hooker {
 public:
  /// Registers the two functions (either may be empty), installing the hook if none is installed.
  explicit HookerPrintScreen(const std::function<void()>& onPress = std::function<void()>(),
                             const std::function<void()>& onRelease = std::function<void()>());
  HookerPrintScreen(const HookerPrintScreen&);
  HookerPrintScreen& operator=(const HookerPrintScreen&);
  /// Waits for a dispatch in progress on the hook's thread; the last copy of the last
  /// registration removes the hook.
  ~HookerPrintScreen() override;

 private:
  std::shared_ptr<PrintScreenHandler> handler;
};

}  // namespace Core
}  // namespace Zelvan
