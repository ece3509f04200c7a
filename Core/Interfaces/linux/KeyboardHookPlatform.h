#pragma once

// The platform half of the Print Screen hook: a system-wide keyboard hook that hands each key
// event to a keyboard procedure, in the shape of a low-level keyboard hook.

#include <cstdint>
#include <string>

namespace Zelvan {
namespace Core {
namespace platform {

/// Hook code of an event the procedure should act on.
constexpr int kHookAction = 0;
/// Messages of a key event; the "system" pair is sent while Alt is held.
constexpr unsigned kKeyDown = 0x100;
constexpr unsigned kKeyUp = 0x101;
constexpr unsigned kSysKeyDown = 0x104;
constexpr unsigned kSysKeyUp = 0x105;
/// Virtual key code of Print Screen.
constexpr unsigned kPrintScreenKey = 0x2C;

/// The key of one event.
struct KeyboardEvent {
  unsigned vkCode;
};

/// Called for each key event; a result of 1 means the event is taken.
using KeyboardProcedure = long (*)(int code, unsigned message, const KeyboardEvent* event);

/// An installed hook; 0 is none.
using HookHandle = std::uintptr_t;

/// The system's keyboard hook. Install and Uninstall never wait for a procedure call in progress.
class KeyboardHookPlatform {
 public:
  virtual ~KeyboardHookPlatform() = default;
  /// Installs a hook that calls `procedure` for key events; 0 when it cannot be installed.
  virtual HookHandle Install(KeyboardProcedure procedure) = 0;
  /// Removes a hook; false when it could not be removed, and for 0.
  virtual bool Uninstall(HookHandle hook) = 0;
  /// What the event leads to when the procedure does not take it.
  virtual long CallNextHook(int code, unsigned message, const KeyboardEvent* event) = 0;
};

/// X11: a connection of the hook's own grabs Print on the root window with any modifier, ends
/// the keyboard grab each press starts at once and hears the release through XInput's raw key
/// events; an event thread calls the procedure. The connection going away leaves the hook deaf.
class X11KeyboardHookPlatform : public KeyboardHookPlatform {
 public:
  /// `displayName` as XOpenDisplay takes it; empty is the DISPLAY variable's.
  explicit X11KeyboardHookPlatform(std::string displayName = std::string());
  HookHandle Install(KeyboardProcedure procedure) override;
  bool Uninstall(HookHandle hook) override;
  long CallNextHook(int code, unsigned message, const KeyboardEvent* event) override;

 private:
  std::string displayName;
};

/// Joins the event threads of removed hooks that are past their last procedure call, or all of
/// them (but the caller's own) when `all` is set; never call it with `all` while a procedure call
/// may be waiting on a lock the caller holds.
void JoinRemovedHookThreads(bool all);

/// The platform the Print Screen hook uses: the X11 one unless a test has put another in place.
KeyboardHookPlatform& CurrentKeyboardHookPlatform();
/// Puts `replacement` in use (null: the X11 one) and returns the platform that was in use, the
/// X11 one when none was replaced, never null; only while no hook is installed.
KeyboardHookPlatform* ReplaceKeyboardHookPlatform(KeyboardHookPlatform* replacement);

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
