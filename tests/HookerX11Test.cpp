// The Print Screen hook against a real X server: the run's shared one (DISPLAY), and a private
// one that a test kills.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Interfaces/Hooker.h"
#include "Core/Interfaces/linux/KeyboardHookPlatform.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedSeam.h"

// Last: Xlib's macros (None, Bool, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Drives the Print Screen hook with synthetic XTest key events and checks which of them end up in
// the hook's procedure or handlers and which in a focused window. The typist, the focused window
// and the rival grabber each use their own X connection, so steps that must take effect in order
// across connections are synced with the server first. Low-level tests record through a plain
// function and a file-level pointer, handler tests through lambdas that capture a local recorder.
// The last test kills an X server of its own under a live hook and compares the logged lines.
extern char** environ;

namespace {

using namespace Zelvan::Core;
using namespace Zelvan::Core::platform;
using Zelvan::Testing::LogCapture;
using Strings = std::vector<std::string>;

// Bound on waiting for something another connection or thread does; never reached when all is well.
constexpr auto kPatience = std::chrono::seconds(10);

// Only the exact text "true" counts; an unset variable or a value such as "1" makes a missing
// server skip the test instead of failing it.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// CI always has an X server; elsewhere a missing one skips the test.
#define REQUIRE_X(condition, what)                   \
  do {                                               \
    if (!(condition)) {                              \
      if (InCi()) FAIL() << what;                    \
      GTEST_SKIP() << what;                          \
    }                                                \
  } while (false)

// Strings recorded from any thread, with a wait for a given count.
class Recorder {
 public:
  // Notifies under the lock: a waiter that has its count may destroy the recorder while the
  // procedure that called this is still running (removing a hook does not wait for it).
  void Add(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(text);
    changed_.notify_all();
  }
  Strings WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is tested before sleeping, so calls made earlier are not missed. On a timeout the
    // shorter list is returned, and the caller's comparison then shows what did arrive.
    changed_.wait_for(lock, kPatience, [&] { return items_.size() >= count; });
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Strings items_;
};

// A client of the shared server that types with XTest.
class Typist {
 public:
  // Leaves a null display when no server answers, so Connected() must be checked before Key() or
  // Tap().
  Typist() : display_(XOpenDisplay(nullptr)) {}
  ~Typist() {
    if (display_) XCloseDisplay(display_);
  }
  bool Connected() const { return display_ != nullptr; }

  void Key(KeySym key, bool press) {
    // XTest takes keycodes, so the keysym is looked up in the server's keyboard mapping. The last
    // argument is a delay in milliseconds; CurrentTime is 0, which means at once.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), press, CurrentTime);
    // Returns only when the server has processed the key, so whatever the test does next on
    // another connection comes after it.
    XSync(display_, False);
  }
  void Tap(KeySym key) {
    Key(key, true);
    Key(key, false);
  }

 private:
  Display* display_;
};

// Another program: a mapped window with the input focus that records its key events.
class FocusedClient {
 public:
  FocusedClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
    // Events are selected before the window is mapped; otherwise MapNotify could go by unseen and
    // the loop below would wait forever.
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    XEvent event;
    do {
      XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    // The server refuses the focus to a window that is not yet viewable, and Xlib's default error
    // handler would end the process, hence the wait for MapNotify.
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    // The focus must be in place at the server before the typist's connection sends its first key.
    XSync(display_, False);
  }
  ~FocusedClient() {
    if (display_) XCloseDisplay(display_);
  }
  bool Connected() const { return display_ != nullptr; }

  /// Key events as "<key> press" or "<key> release", up to and including `last`.
  Strings KeysUntil(const std::string& last) {
    Strings keys;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (keys.empty() || keys.back() != last) {
      // XPending also reads what the socket holds into Xlib's queue. Polling is right only when
      // that queue is empty, because events already queued no longer make the socket readable.
      if (!XPending(display_)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // After the deadline the keys gathered so far are returned, so a missing event appears as
        // a difference in the lists.
        if (left.count() <= 0) break;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      // Index 0 is the unshifted keysym, so a key keeps its name while Shift or Alt is held.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      keys.push_back(std::string(XKeysymToString(key)) +
                     (event.type == KeyPress ? " press" : " release"));
    }
    return keys;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

// Where RecordMessage writes, as a plain function cannot capture a recorder. Set in SetUp and null
// again after TearDown, so a hook that uses the procedure has to be uninstalled within the test
// body.
Recorder* s_messages = nullptr;

// Records "<code> <message> <key>", for example "0 256 " followed by the value of kPrintScreenKey
// for a plain press.
long RecordMessage(int code, unsigned message, const KeyboardEvent* event) {
  s_messages->Add(std::to_string(code) + " " + std::to_string(message) + " " +
                  std::to_string(event->vkCode));
  return 1;
}

class X11Hook : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure or skip here returns from SetUp, and gtest then leaves out the test body, so the
    // tests can use the typist without checking it again.
    REQUIRE_X(typist.Connected(), "no X server at DISPLAY");
    s_messages = &messages;
  }
  void TearDown() override { s_messages = nullptr; }

  Typist typist;
  Recorder messages;
  X11KeyboardHookPlatform x11;
};

TEST_F(X11Hook, HandsPrintToTheProcedureAsKeyMessagesAndAltPrintAsSystemKeys) {
  const HookHandle hook = x11.Install(RecordMessage);
  ASSERT_NE(0u, hook);
  typist.Tap(XK_Print);
  typist.Key(XK_Alt_L, true);
  typist.Tap(XK_Print);
  typist.Key(XK_Alt_L, false);
  const std::string print = " " + std::to_string(kPrintScreenKey);
  // The plain tap gives 256 and 257, the tap with Alt held 260 and 261. Alt's own press and
  // release add no line.
  EXPECT_EQ((Strings{"0 256" + print, "0 257" + print, "0 260" + print, "0 261" + print}),
            messages.WaitFor(4));
  EXPECT_TRUE(x11.Uninstall(hook));
}

TEST_F(X11Hook, InstallationFailsWhenTheGrabIsRefusedOrThereIsNoServer) {
  Display* rival = XOpenDisplay(nullptr);
  ASSERT_NE(nullptr, rival);
  const KeyCode print = XKeysymToKeycode(rival, XK_Print);
  // The server allows one client per key and modifier combination. AnyModifier claims all
  // combinations of Print, so a grab by the hook must collide with this one.
  XGrabKey(rival, print, AnyModifier, DefaultRootWindow(rival), False, GrabModeAsync,
           GrabModeAsync);
  // Makes sure the server has the rival's grab before Install tries on its own connection.
  XSync(rival, False);
  EXPECT_EQ(0u, x11.Install(RecordMessage)) << "another client holds Print";
  XUngrabKey(rival, print, AnyModifier, DefaultRootWindow(rival));
  XCloseDisplay(rival);

  X11KeyboardHookPlatform nowhere("unix:65000");  // a local socket that does not exist
  EXPECT_EQ(0u, nowhere.Install(RecordMessage));
  // 0 is what a failed Install returns, and it must not pass for a hook that can be removed.
  EXPECT_FALSE(nowhere.Uninstall(0));

  const HookHandle hook = x11.Install(RecordMessage);
  EXPECT_NE(0u, hook) << "a refusal leaves nothing behind";
  EXPECT_TRUE(x11.Uninstall(hook));
}

TEST_F(X11Hook, PrintGoesToTheHandlersOnlyWhileAHookLives) {
  FocusedClient client;
  ASSERT_TRUE(client.Connected());
  Recorder calls;
  std::optional<HookerPrintScreen> hook;
  hook.emplace([&] { calls.Add("press"); }, [&] { calls.Add("release"); });

  typist.Tap(XK_Print);
  typist.Tap(XK_a);
  // Events arrive in order, so once "a release" is there, a Print press would have been seen
  // before it. The grab takes the press only; the release still reaches the window.
  EXPECT_EQ((Strings{"Print release", "a press", "a release"}), client.KeysUntil("a release"))
      << "other keys reach the focused client, Print's press does not";
  EXPECT_EQ((Strings{"press", "release"}), calls.WaitFor(2));

  // Ends the hook in the middle of the test. The next tap must reach the window complete, which
  // shows that the grab is gone.
  hook.reset();
  typist.Tap(XK_Print);
  EXPECT_EQ((Strings{"Print press", "Print release"}), client.KeysUntil("Print release"));
}

TEST_F(X11Hook, KeysTypedWhilePrintIsHeldReachTheFocusedClient) {
  FocusedClient client;
  ASSERT_TRUE(client.Connected());
  Recorder calls;
  HookerPrintScreen hook([&] { calls.Add("press"); }, [&] { calls.Add("release"); });

  typist.Key(XK_Print, true);
  typist.Tap(XK_a);
  // Neither the handlers nor the window may see this second press: the lists below hold one
  // "press" for both and no "Print press".
  typist.Key(XK_Print, true);  // a repeat of the held key
  typist.Tap(XK_b);
  typist.Key(XK_Print, false);
  // X has no way to keep Print's release from the focused window.
  EXPECT_EQ((Strings{"a press", "a release", "b press", "b release", "Print release"}),
            client.KeysUntil("Print release"));
  EXPECT_EQ((Strings{"press", "release"}), calls.WaitFor(2));

  // Shift goes down while Print is held, so Print's release comes with other modifiers than its
  // press and must still be matched to it.
  typist.Key(XK_Print, true);
  typist.Key(XK_Shift_L, true);
  typist.Key(XK_Print, false);
  typist.Key(XK_Shift_L, false);
  EXPECT_EQ((Strings{"Shift_L press", "Print release", "Shift_L release"}),
            client.KeysUntil("Shift_L release"))
      << "the next press is taken too";
  // The recorder keeps the first round, so its pair is expected again in front of the new one.
  EXPECT_EQ((Strings{"press", "release", "press", "release"}), calls.WaitFor(4));
}

TEST_F(X11Hook, PrintHeldSinceBeforeTheHookCallsNothingOnItsRelease) {
  Recorder calls;
  // The hook never sees this press. If the release that follows were reported, the list would
  // begin with "release" instead of the pair from the later tap.
  typist.Key(XK_Print, true);
  HookerPrintScreen hook([&] { calls.Add("press"); }, [&] { calls.Add("release"); });
  typist.Key(XK_Print, false);
  typist.Tap(XK_Print);
  EXPECT_EQ((Strings{"press", "release"}), calls.WaitFor(2));
}

TEST_F(X11Hook, HandlerMayRemoveTheLastHookFromTheEventThread) {
  Recorder calls;
  std::optional<HookerPrintScreen> hook;
  hook.emplace([&] {
    // Destroys the hook whose handler is running. The lambda uses its captures afterwards, so the
    // running handler has to outlive the hook object.
    hook.reset();
    calls.Add("press");
  });
  typist.Tap(XK_Print);
  // "press" is added after reset() has returned, so the removal is over before the next hook is
  // made.
  EXPECT_EQ(Strings{"press"}, calls.WaitFor(1));
  // The hook's thread removed its own hook: a new one can grab Print again.
  HookerPrintScreen next([&] { calls.Add("next press"); });
  typist.Tap(XK_Print);
  EXPECT_EQ((Strings{"press", "next press"}), calls.WaitFor(2));
}

// An X server of the test's own, so that it can be killed.
class PrivateXServer {
 public:
  PrivateXServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                          "-noreset", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, whose number it gets through -displayfd; the server
    // picks a free display and writes its number there.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                     const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early ends the read with end of file
    // instead of letting the poll run into its timeout.
    close(ready[1]);
    if (spawned != 0) pid_ = -1;
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd readable{ready[0], POLLIN, 0};
    char c;
    // Reads byte by byte up to the newline: "99\n" gives the name ":99". The 10 seconds apply to
    // each byte.
    while (pid_ > 0 && poll(&readable, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(ready[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~PrivateXServer() { Kill(); }

  // Can be called twice, as the test and then the destructor do: pid_ is -1 after the first call,
  // so no signal goes to a process that has since received the same id. Waiting for the child
  // means the server is gone on return.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string name;  ///< empty when the server did not start

 private:
  pid_t pid_ = -1;
};

bool WaitForLine(const LogCapture& log, google::LogSeverity severity, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& message : log.Messages(severity)) {
      // The whole message must be equal; a part of it does not count.
      if (message == text) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(X11HookServerLoss, LeavesTheProcessRunningTheObjectsDeafAndTheirDestructionClean) {
  PrivateXServer server;
  REQUIRE_X(!server.name.empty(), "Xvfb could not be started");
  X11KeyboardHookPlatform x11(server.name);
  LogCapture log;
  {
    const Zelvan::Testing::ScopedSeam<ReplaceKeyboardHookPlatform> seam(x11);
    {
      HookerPrintScreen hook([] {});
      server.Kill();
      // Waiting here puts the loss before the lines of the objects made next, which fixes the
      // order of the expected warnings.
      EXPECT_TRUE(WaitForLine(log, google::GLOG_WARNING,
                              "Keyboard hook lost its connection to the X server"));
      HookerPrintScreen copy(hook);
      HookerPrintScreen second([] {});
    }
    {
      // Made when the earlier objects are gone, so it cannot share their hook and has to try the
      // dead server itself.
      HookerPrintScreen afterwards([] {});
    }
  }
  // "installed" and "uninstalled" each appear once for the three objects of the first block: one
  // hook serves them, and it is given up once although its connection is dead.
  EXPECT_EQ((Strings{"Trying to install keyboard hook", "Keyboard hook installed",
                     "Trying to install keyboard hook", "Keyboard hook uninstalled",
                     "Trying to install keyboard hook"}),
            log.Messages(google::GLOG_INFO));
  EXPECT_EQ((Strings{"Keyboard hook lost its connection to the X server",
                     "Cannot install keyboard hook", "Cannot uninstall keyboard hook"}),
            log.Messages(google::GLOG_WARNING))
      << "a new hook finds no server";
}

}  // namespace
