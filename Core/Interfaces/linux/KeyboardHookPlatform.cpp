#include "Core/Interfaces/linux/KeyboardHookPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <glog/logging.h>

#include "Core/Interfaces/detail/Seam.h"
#include "Core/Interfaces/linux/FileDescriptor.h"

// Last: Xlib's extension header (for a connection's own error handler) defines min and max.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#undef min
#undef max

namespace Zelvan {
namespace Core {
namespace platform {

namespace {

struct X11Hook {
  KeyboardProcedure procedure = nullptr;
  std::mutex mutex;  // guards the connection and the flags below
  Display* display = nullptr;
  KeyCode printKey = 0;
  int inputOpcode = 0;        // XInput's major opcode, which marks its raw key events
  std::bitset<256> altKeys;   // keys that give Mod1
  std::bitset<256> keysDown;  // as the raw key events tell
  bool stopRequested = false;
  bool inProcedure = false;
  bool connectionLost = false;
  FileDescriptor wakeRead{-1};
  FileDescriptor wakeWrite{-1};  // written once the hook is removed, to end the thread's wait
  std::thread thread;
};

bool OpenWakePipe(X11Hook& hook) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  hook.wakeRead.Reset(ends[0]);
  hook.wakeWrite.Reset(ends[1]);
  return true;
}

// State shared by every hook: the connections that are ours (Xlib's fatal-error handler is
// process-wide) and the removed hooks whose threads are not joined yet.
struct SharedState {
  std::mutex mutex;
  std::vector<Display*> displays;
  XIOErrorHandler previousIOErrorHandler = nullptr;
  bool ioErrorHandlerSet = false;
  std::vector<std::unique_ptr<X11Hook>> removed;
};

// Never destroyed: hook threads and exit-time clean-up may still reach it during exit.
SharedState& Shared() {
  static SharedState* state = new SharedState;
  return *state;
}

// Only the thread holding a hook's mutex calls Xlib on its connection, and Xlib reports that
// connection's protocol errors on the calling thread.
thread_local int s_lastXError = 0;

int RecordXError(Display*, xError* error, XExtCodes*, int* result) {
  s_lastXError = error->errorCode;
  *result = 0;
  return 1;  // handled: the process-wide error handler, which exits by default, is not called
}

// Xlib calls the process-wide handler first and exits when it returns, unless the connection has
// an exit handler of its own. Ours return, so that a lost server leaves the process running;
// other connections get the handler that was there before.
int OnIOError(Display* display) {
  XIOErrorHandler previous;
  {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    const auto& displays = Shared().displays;
    if (std::find(displays.begin(), displays.end(), display) != displays.end()) return 0;
    previous = Shared().previousIOErrorHandler;
  }
  return previous ? previous(display) : 0;
}

void OnConnectionLost(Display*, void* hook) { static_cast<X11Hook*>(hook)->connectionLost = true; }

void AddOurDisplay(Display* display) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().displays.push_back(display);
  if (!Shared().ioErrorHandlerSet) {
    Shared().previousIOErrorHandler = XSetIOErrorHandler(OnIOError);
    Shared().ioErrorHandlerSet = true;
  }
}

void RemoveOurDisplay(Display* display) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  auto& displays = Shared().displays;
  displays.erase(std::remove(displays.begin(), displays.end(), display), displays.end());
}

void CloseConnection(X11Hook& hook) {
  Display* display = hook.display;
  hook.display = nullptr;
  XCloseDisplay(display);
  RemoveOurDisplay(display);
}

// Print's release goes to the focused window once the press's grab has ended; the hook hears it,
// and which of the keys that give Alt are down, through XInput's raw key events, which reach the
// root window whoever holds the keyboard. False without XInput 2.1, or when the server refuses.
bool FollowRawKeys(X11Hook& hook) {
  Display* display = hook.display;
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &hook.inputOpcode, &event, &error)) return false;
  int major = 2;
  int minor = 1;  // from 2.1 on, raw events arrive even while another client grabs the keyboard
  if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) return false;

  if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
    for (int i = 0; i < modifiers->max_keypermod; ++i) {
      const KeyCode key = modifiers->modifiermap[Mod1MapIndex * modifiers->max_keypermod + i];
      if (key != 0) hook.altKeys.set(key);
    }
    XFreeModifiermap(modifiers);
  }
  char down[32];
  XQueryKeymap(display, down);
  for (int key = 0; key < 256; ++key) hook.keysDown[key] = (down[key / 8] >> (key % 8)) & 1;

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  s_lastXError = 0;
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  return s_lastXError == 0 && !hook.connectionLost;
}

// Grabs Print on the root window with any modifier; false when the server refuses.
bool GrabPrintKey(X11Hook& hook) {
  Display* display = hook.display;
  // Repeats of a held key then come as presses alone, with no release between them.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  hook.printKey = XKeysymToKeycode(display, XK_Print);
  if (hook.printKey == 0) return false;
  s_lastXError = 0;
  // The keyboard freezes when the grab starts: keys typed before it ends wait in the server for
  // their windows instead of coming here.
  XGrabKey(display, hook.printKey, AnyModifier, DefaultRootWindow(display), False, GrabModeAsync,
           GrabModeSync);
  XSync(display, False);
  return s_lastXError == 0 && !hook.connectionLost;
}

struct PendingKey {
  unsigned message;
  KeyboardEvent event;
};

// Notes a raw key event, and Print's release.
void ReadRawKey(X11Hook& hook, XGenericEventCookie& cookie, std::vector<PendingKey>& keys) {
  if (cookie.extension != hook.inputOpcode || !XGetEventData(hook.display, &cookie)) return;
  if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
    const int key = static_cast<const XIRawEvent*>(cookie.data)->detail;
    const bool pressed = cookie.evtype == XI_RawKeyPress;
    if (key >= 0 && key < 256) hook.keysDown[key] = pressed;
    if (!pressed && key == hook.printKey) {
      const bool alt = (hook.keysDown & hook.altKeys).any();
      keys.push_back({alt ? kSysKeyUp : kKeyUp, KeyboardEvent{kPrintScreenKey}});
    }
  }
  XFreeEventData(hook.display, &cookie);
}

// Takes the queued events without blocking: Print's presses, through the grab, and raw key events.
void ReadPrintKeys(X11Hook& hook, std::vector<PendingKey>& keys) {
  while (!hook.connectionLost && XPending(hook.display) > 0) {
    XEvent event;
    XNextEvent(hook.display, &event);
    if (event.type == GenericEvent) {
      ReadRawKey(hook, event.xcookie, keys);
      continue;
    }
    if (event.type != KeyPress || event.xkey.keycode != hook.printKey) continue;
    // Only the press is taken; the passive grab stays for the next one.
    XUngrabKeyboard(hook.display, CurrentTime);
    XFlush(hook.display);
    const bool alt = (event.xkey.state & Mod1Mask) != 0;
    keys.push_back({alt ? kSysKeyDown : kKeyDown, KeyboardEvent{kPrintScreenKey}});
  }
}

void RunEventLoop(X11Hook* hook) {
  std::vector<PendingKey> keys;
  std::unique_lock<std::mutex> lock(hook->mutex);
  while (!hook->stopRequested) {
    pollfd fds[2] = {{ConnectionNumber(hook->display), POLLIN, 0},
                     {hook->wakeRead.Get(), POLLIN, 0}};
    lock.unlock();
    const int ready = poll(fds, 2, -1);
    const int pollError = errno;
    lock.lock();
    if (hook->stopRequested) break;
    if (ready < 0) {
      if (pollError == EINTR) continue;
      LOG(WARNING) << "Keyboard hook stopped listening: " << std::generic_category().message(pollError);
      break;
    }
    ReadPrintKeys(*hook, keys);
    if (hook->connectionLost) {
      LOG(WARNING) << "Keyboard hook lost its connection to the X server";
      // Only the thread that met the failure may still call Xlib on the connection; others would
      // wait on it for ever.
      CloseConnection(*hook);
      break;
    }
    for (const PendingKey& key : keys) {
      if (hook->stopRequested) break;
      hook->inProcedure = true;
      lock.unlock();
      hook->procedure(kHookAction, key.message, &key.event);
      lock.lock();
      hook->inProcedure = false;
    }
    keys.clear();
  }
}

// A removed hook's thread can be joined once it will call the procedure no more: the
// procedure may be waiting on a lock that the remover holds.
bool CanJoin(X11Hook& hook, bool all) {
  if (hook.thread.get_id() == std::this_thread::get_id()) return false;
  std::lock_guard<std::mutex> lock(hook.mutex);
  return all || !hook.inProcedure;
}

}  // namespace

void JoinRemovedHookThreads(bool all) {
  std::vector<std::unique_ptr<X11Hook>> removed;
  {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    removed.swap(Shared().removed);
  }
  std::vector<std::unique_ptr<X11Hook>> kept;
  for (auto& hook : removed) {
    if (!CanJoin(*hook, all)) {
      kept.push_back(std::move(hook));
      continue;
    }
    if (hook->thread.joinable()) hook->thread.join();
  }
  if (kept.empty()) return;
  std::lock_guard<std::mutex> lock(Shared().mutex);
  for (auto& hook : kept) Shared().removed.push_back(std::move(hook));
}

X11KeyboardHookPlatform::X11KeyboardHookPlatform(std::string displayName)
    : displayName(std::move(displayName)) {}

HookHandle X11KeyboardHookPlatform::Install(KeyboardProcedure procedure) {
  JoinRemovedHookThreads(false);
  auto hook = std::make_unique<X11Hook>();
  hook->procedure = procedure;
  hook->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!hook->display) return 0;
  AddOurDisplay(hook->display);
  XSetIOErrorExitHandler(hook->display, OnConnectionLost, hook.get());
  XExtCodes* codes = XAddExtension(hook->display);
  if (codes) XESetError(hook->display, codes->extension, RecordXError);
  if (!codes || !FollowRawKeys(*hook) || !GrabPrintKey(*hook) ||
      !OpenWakePipe(*hook)) {
    CloseConnection(*hook);
    return 0;
  }
  try {
    hook->thread = std::thread(RunEventLoop, hook.get());
  } catch (const std::system_error&) {
    CloseConnection(*hook);
    return 0;
  }
  return reinterpret_cast<HookHandle>(hook.release());
}

bool X11KeyboardHookPlatform::Uninstall(HookHandle handle) {
  if (handle == 0) return false;
  std::unique_ptr<X11Hook> hook(reinterpret_cast<X11Hook*>(handle));
  bool ungrabbed;
  {
    std::lock_guard<std::mutex> lock(hook->mutex);
    hook->stopRequested = true;
    // A lost connection took its grab with it.
    ungrabbed = true;
    if (hook->display) {
      // Ungrab and wait for the server, so that a hook installed next is not refused.
      s_lastXError = 0;
      XUngrabKey(hook->display, hook->printKey, AnyModifier, DefaultRootWindow(hook->display));
      XSync(hook->display, False);
      ungrabbed = s_lastXError == 0;
      CloseConnection(*hook);
    }
  }
  const char wake = 1;
  while (write(hook->wakeWrite.Get(), &wake, 1) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    Shared().removed.push_back(std::move(hook));
  }
  JoinRemovedHookThreads(false);
  return ungrabbed;
}

long X11KeyboardHookPlatform::CallNextHook(int, unsigned, const KeyboardEvent*) {
  // Only Print is grabbed; an event not taken has nowhere further to go.
  return 0;
}

namespace {

KeyboardHookPlatform& X11Platform() {
  static X11KeyboardHookPlatform* x11 = new X11KeyboardHookPlatform();  // outlives exit clean-up
  return *x11;
}

detail::SeamSlot<KeyboardHookPlatform, X11Platform> s_keyboardHookPlatform;

}  // namespace

KeyboardHookPlatform& CurrentKeyboardHookPlatform() {
  return s_keyboardHookPlatform.Current();
}

KeyboardHookPlatform* ReplaceKeyboardHookPlatform(KeyboardHookPlatform* replacement) {
  return s_keyboardHookPlatform.Replace(replacement);
}

}  // namespace platform
}  // namespace Core
}  // namespace Zelvan
