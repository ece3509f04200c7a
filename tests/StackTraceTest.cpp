/*
 * Tests stack capture and printing on several levels: formatting of hand-made frames, real walks
 * from normal code and from a signal handler, and the per-thread list of debug descriptors printed
 * after the frames. Formatting tests feed modules and frames straight into the walker's callbacks,
 * so their output does not depend on the build. Descriptor tests run on new threads, because a
 * thread's first descriptor stays listed after its scope ends. Cases that could hang or must crash
 * run in a child process, and the parent judges them by exit status or piped text.
 */
#include "Core/Interfaces/StackTrace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Interfaces/detail/StackWalkerToOstream.h"

namespace {

using namespace Zelvan::Core;
using platform::FrameRecord;

// Stands between the frames and the debug descriptors. Comparisons use sizeof minus 1 to leave out
// the terminating NUL.
const char kMarker[] = " StackDebugInfo:\n";

// Runs `body` on a fresh thread, whose descriptor stack starts empty, and returns its result.
template <class Body>
auto OnFreshThread(Body body) -> decltype(body()) {
  // The result is default-constructed here and assigned on the other thread, so its type must
  // allow both. The join makes the assignment visible before the return.
  decltype(body()) result;
  std::thread thread([&] { result = body(); });
  thread.join();
  return result;
}

// A final newline adds no empty last line, so the size equals the number of printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fields that are not passed in stay zero. The texts are copied without a length check, so they
// must fit the record's arrays.
FrameRecord Entry(unsigned long long address, const char* fullName, const char* name,
                     const char* file, unsigned int line) {
  FrameRecord entry;
  std::memset(&entry, 0, sizeof(entry));
  entry.address = address;
  std::strcpy(entry.fullName, fullName);
  std::strcpy(entry.bareName, name);
  std::strcpy(entry.file, file);
  entry.line = line;
  return entry;
}

// The expected line is kept without its newline, which the comparisons add.
struct FrameCase {
  const char* what;
  FrameRecord entry;
  std::string line;
};

// Addresses are chosen against the two modules that WriteFrame reports: app covers 0x1000 up to
// 0x2000 and lib.so covers 0x2000 up to 0x2010, ends excluded. So 0x1abc lies in app at offset
// 0xabc, and 0x2010 belongs to neither. Changing a module there means recomputing these rows.
std::vector<FrameCase> FrameCases() {
  return {
      {"no line: address, module with offset, placeholders",
       Entry(0x1abc, "", "", "", 0), "0x1abc app[+0xabc] (unknown location) (unknown_function)"},
      {"with a line: no address, no offset",
       Entry(0x1abc, "ns::f(int)", "ns::f", "src/a.cpp", 42), "app src/a.cpp:42 ns::f(int)"},
      {"bare name when the declaration is empty", Entry(0x2005, "", "main", "", 0),
       "0x2005 lib.so[+0x5] (unknown location) main"},
      {"the end of a module is outside it", Entry(0x2000 + 0x10, "", "g", "", 0),
       "0x2010  (unknown location) g"},
      {"outside every module, with a line", Entry(0x10, "h()", "h", "h.cpp", 209),
       " h.cpp:209 h()"},
      {"the first module listed wins", Entry(0x1000, "", "", "", 0),
       "0x1000 app[+0x0] (unknown location) (unknown_function)"},
  };
}

void WriteFrame(std::ostream& out, const FrameRecord& entry) {
  StackWalkerToOstream walker;
  walker.stream = &out;
  // The module with the higher address is reported first, so a lookup that relied on the order of
  // reports would be exercised here too.
  walker.ReportModule("/x/lib.so", "lib.so", 0x2000, 0x10);
  walker.ReportModule("/x/app", "app", 0x1000, 0x1000);
  walker.ReportFrame(platform::kNextFrame, entry);
}

TEST(StackFrameLines, FollowTheTwoLineFormsAndTheirPlaceholders) {
  for (const FrameCase& c : FrameCases()) {
    std::ostringstream out;
    WriteFrame(out, c.entry);
    EXPECT_EQ(c.line + "\n", out.str()) << c.what;
  }
}

// A host may hand over a stream with any formatting state. Addresses must still come out as
// lower-case hex and line numbers as decimal, and the host's own later output must not change.
TEST(StackFrameLines, KeepTheirFormatWhateverTheHostStreamStateAndLeaveItAsItWas) {
  const struct {
    const char* what;
    void (*setUp)(std::ostream&);
  } states[] = {
      {"hex", [](std::ostream& out) { out << std::hex; }},
      {"upper case with base",
       [](std::ostream& out) { out << std::hex << std::uppercase << std::showbase; }},
      {"octal with a plus sign", [](std::ostream& out) { out << std::oct << std::showpos; }},
      {"fill and width",
       [](std::ostream& out) { out << std::setfill('*') << std::setw(30) << std::left; }},
  };
  for (const auto& state : states) {
    for (const FrameCase& c : FrameCases()) {
      std::ostringstream out;
      state.setUp(out);
      // Taken after setUp, so the comparison is with the host's state and not with a new stream's
      // defaults.
      const std::ios_base::fmtflags flags = out.flags();
      const char fill = out.fill();
      const std::streamsize width = out.width();
      WriteFrame(out, c.entry);
      EXPECT_EQ(c.line + "\n", out.str()) << state.what << ": " << c.what;
      EXPECT_EQ(flags, out.flags()) << state.what;
      EXPECT_EQ(fill, out.fill()) << state.what;
      // Ordinary formatted output resets the width to 0, so a width still at 30 shows that it was
      // preserved or restored.
      EXPECT_EQ(width, out.width()) << state.what;
    }
  }
}

// Either condition alone suppresses the line: the end marker despite a complete record, or a zero
// address despite a normal frame type.
TEST(StackFrameLines, EndOfWalkAndInvalidFramesWriteNothing) {
  StackWalkerToOstream walker;
  std::ostringstream out;
  walker.stream = &out;
  walker.ReportFrame(platform::kEndOfWalk, Entry(0x1234, "f()", "f", "f.cpp", 1));
  walker.ReportFrame(platform::kFirstFrame, Entry(0, "f()", "f", "f.cpp", 1));
  EXPECT_EQ("", out.str());
}

// Reported as b, a, c and stored as a, c, b. The end is start plus size, 0x1000 + 0x100 = 0x1100,
// and is the first address outside the module.
TEST(StackFrameLines, ModulesAreKeptInAddressOrder) {
  StackWalkerToOstream walker;
  walker.ReportModule("/b", "b", 0x3000, 0x100);
  walker.ReportModule("/a", "a", 0x1000, 0x100);
  walker.ReportModule("/c", "c", 0x2000, 0x100);
  ASSERT_EQ(3u, walker.modules.size());
  EXPECT_EQ("a", walker.modules[0].name);
  EXPECT_EQ(0x1100u, walker.modules[0].end);
  EXPECT_EQ("c", walker.modules[1].name);
  EXPECT_EQ("b", walker.modules[2].name);
}

// Kept out of line so that it can have a frame of its own, which the next test looks up by name.
__attribute__((noinline)) std::string CallStackFromHere() { return Zelvan::GetCallStack(); }

TEST(CallStackText, ListsTheCallerWithFileAndLineThenTheMarker) {
  std::string text = OnFreshThread([] { return CallStackFromHere(); });
  std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 3u);
  // The walk begins inside the walker itself, so its own function comes first and the caller
  // further down.
  EXPECT_NE(std::string::npos, lines[0].find("FrameWalker::Walk")) << text;
  EXPECT_NE(std::string::npos, text.find("CallStackFromHere")) << text;
  EXPECT_NE(std::string::npos, text.find("StackTraceTest.cpp:")) << text;
  // No descriptor on a fresh thread: the text ends right after the marker.
  ASSERT_GE(text.size(), sizeof(kMarker) - 1);
  EXPECT_EQ(kMarker, text.substr(text.size() - (sizeof(kMarker) - 1))) << text;
}

// One trace is printed three times from the same source line, so the caller's frame reads the same
// and only the offset could make the texts differ.
TEST(CallStackText, OffsetBeginLineChangesNothing) {
  StackTrace trace;
  std::vector<std::string> texts;
  for (unsigned long long offset : {0ull, 3ull, 1000ull}) {
    trace.SetOffSetBeginLine(offset);
    texts.push_back(trace.ToString());
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0], texts[2]);
}

// The copy must hold the same addresses in the same order; a second capture would record different
// ones.
TEST(StackTraceCapture, CapturesAddressesAndCopiesThem) {
  StackTrace trace;
  unsigned long long count = 0;
  const void* const* addresses = trace.Addresses(&count);
  ASSERT_NE(nullptr, addresses);
  EXPECT_GT(count, 0u);
  EXPECT_LE(count, 62u);

  StackTrace copy(trace);
  unsigned long long copyCount = 0;
  const void* const* copied = copy.Addresses(&copyCount);
  ASSERT_EQ(count, copyCount);
  for (unsigned long long i = 0; i < count; ++i) EXPECT_EQ(addresses[i], copied[i]);
}

TEST(StackTraceCapture, FaultRecordCapturesNothing) {
  EXCEPTION_POINTERS pointers{nullptr, nullptr};
  StackTrace trace(&pointers);
  // Starts at a nonzero value to prove that the call writes the count even when it returns null.
  unsigned long long count = 99;
  EXPECT_EQ(nullptr, trace.Addresses(&count));
  EXPECT_EQ(0u, count);
}

// Kept out of line so that its name can appear in the text. Both pointers in the record are null,
// so there is no register state to walk from.
__attribute__((noinline)) std::string PrintWithoutContextFromHere() {
  EXCEPTION_POINTERS pointers{nullptr, nullptr};
  std::string text = StackTrace(&pointers).ToString();
  asm volatile("" ::: "memory");  // keeps the call out of tail position
  return text;
}

TEST(StackTracePrinting, FaultRecordWithoutContextWalksFromTheCallingThread) {
  std::string text = PrintWithoutContextFromHere();
  std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 2u) << text;
  EXPECT_NE(std::string::npos, lines[0].find("FrameWalker::Walk")) << text;
  EXPECT_NE(std::string::npos, text.find("PrintWithoutContextFromHere")) << text;
}

// A target stream that prints a call stack itself whenever it is written to.
class PrintingStreamBuffer : public std::stringbuf {
 public:
  int nestedPrints = 0;
  std::string nestedText;

 protected:
  // Formatted output reaches the buffer through this call, so the nested print starts while the
  // outer one is still in progress on the same thread. Forwarding to the base keeps the outer text
  // for the later check.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    ++nestedPrints;
    nestedText += StackTrace().ToString();
    return std::stringbuf::xsputn(text, count);
  }
};

// Nested text must stay empty while the outer text is complete. If the alarm fires, its signal
// ends the child, which fails the expected exit code of 0. The last print shows that the busy
// state is cleared afterwards.
TEST(StackTracePrinting, APrintStartedWhileTheThreadPrintsReturnsAtOnce) {
  // In a child bounded by an alarm: a print that waited for its own lock would hang forever.
  EXPECT_EXIT(
      {
        alarm(30);
        PrintingStreamBuffer buffer;
        std::ostream out(&buffer);
        StackTrace().OutputToStream(&out);
        const bool returned = buffer.nestedPrints > 0 && buffer.nestedText.empty() &&
                              buffer.str().find("FrameWalker::Walk") != std::string::npos;
        // And printing works again once the outer print is over.
        const bool again = !StackTrace().ToString().empty();
        _exit(returned && again ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StackTraceCapture, LogsInitializedFlagIsStoredOnly) {
  EXPECT_FALSE(StackTrace::IsLogsInitialized());
  StackTrace::SetLogsInitialized(true);
  EXPECT_TRUE(StackTrace::IsLogsInitialized());
  // The flag is static and shared by the whole process, so it is put back for other tests.
  StackTrace::SetLogsInitialized(false);
}

// ---- printing from a fault ----

int s_faultPipe = -1;

// The context carries the registers at the moment of the fault, which lets the walk start there
// and not in this handler. Returning would run the faulting instruction again, so the child ends
// here with _exit, which skips exit handlers inherited from the parent. Status 3 reports an
// incomplete write.
void OnFault(int, siginfo_t* info, void* context) {
  EXCEPTION_POINTERS pointers{info, context};
  std::string text = StackTrace(&pointers).ToString();
  ssize_t written = write(s_faultPipe, text.data(), text.size());
  _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

// The volatile target keeps the store from being optimised away, and noinline keeps the frame that
// the test expects at the top.
__attribute__((noinline)) void FaultingFunction(volatile int* target) {
  *target = 1;  // the fault
}

// The child crashes on purpose and its handler sends the printed stack through a pipe. Exit status
// 0 means the text was written in full, 3 a short write, and 4 that no fault happened.
TEST(StackTraceFault, PrintingWalksFromTheFaultingFrame) {
#if defined(__SANITIZE_THREAD__)
  // Printing from a handler allocates (best effort, as the header says), which ThreadSanitizer
  // rightly reports as signal-unsafe; the other builds run this case.
  GTEST_SKIP() << "prints from a signal handler";
#endif
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    close(fds[0]);
    // Set before the handler is installed, since a signal handler receives no argument of the
    // test's own.
    s_faultPipe = fds[1];
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnFault;
    // Selects the three-argument handler form, without which the fault context would not be
    // delivered.
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, nullptr);
    // Volatile hides the constant from the compiler, so it cannot reason about a store to a fixed
    // invalid address.
    volatile uintptr_t unmapped = 16;
    FaultingFunction(reinterpret_cast<volatile int*>(unmapped));
    _exit(4);
  }
  // While the parent held its own write end open, the read loop below would never see the end of
  // the data.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  // Reads to the end before waiting for the child. In the opposite order, a text larger than the
  // pipe's buffer would block the child's write and the parent's wait forever.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << text;
  ASSERT_EQ(0, WEXITSTATUS(status)) << text;
  std::vector<std::string> lines = Lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::string::npos, lines[0].find("FaultingFunction")) << text;
  // Frames of the handler must not appear, as the walk starts below them at the interrupted
  // function.
  EXPECT_EQ(std::string::npos, text.find("OnFault")) << text;
  EXPECT_NE(std::string::npos, text.find("PrintingWalksFromTheFaultingFrame")) << text;
}

// ---- debug descriptors ----

TEST(DebugDescriptors, BaseNameIsThePartAfterTheLastSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"src\\core\\Node.cpp", "Node.cpp: f"},
      {"a/b\\c.h", "c.h: f"},
      {"plain.cpp", "plain.cpp: f"},
      {"dir/", ": f"},
      {"", ": f"},
  };
  for (const auto& c : cases) {
    // A new thread for each case, since the first descriptor would otherwise remain and show up in
    // the next case.
    std::string text = OnFreshThread([&] {
      StackDebugInfo::Descr marker(c.first, "f");
      return StackDebugInfo::GetStack();
    });
    EXPECT_EQ(c.second, text) << c.first;
  }
}

// The inner descriptor disappears with its scope, but the outer one, being the thread's first, is
// still listed after its own scope has closed.
TEST(DebugDescriptors, NewestFirstAndTheFirstOfAThreadStays) {
  std::vector<std::string> seen = OnFreshThread([] {
    std::vector<std::string> texts;
    {
      StackDebugInfo::Descr a("dir/a.cpp", "A");
      {
        StackDebugInfo::Descr b("dir/b.cpp", "B");
        texts.push_back(StackDebugInfo::GetStack());
      }
      texts.push_back(StackDebugInfo::GetStack());
    }
    texts.push_back(StackDebugInfo::GetStack());
    texts.push_back(Zelvan::GetCallStack());
    return texts;
  });
  EXPECT_EQ("b.cpp: B\na.cpp: A", seen[0]);
  EXPECT_EQ("a.cpp: A", seen[1]);
  EXPECT_EQ("a.cpp: A", seen[2]);
  // The 8 is the length of "a.cpp: A", so the compared tail is exactly the marker followed by that
  // one descriptor.
  EXPECT_EQ(std::string(kMarker) + "a.cpp: A",
            seen[3].substr(seen[3].size() - (sizeof(kMarker) - 1) - 8));
}

TEST(DebugDescriptors, EmptyOnAThreadThatPushedNothing) {
  EXPECT_EQ("", OnFreshThread([] { return StackDebugInfo::GetStack(); }));
}

// Places one descriptor per level, with depth starting at 1, so level 101 is the first beyond the
// capacity. The text is taken there, and again at level 100 once the deeper marker has been
// destroyed.
void Nest(int depth, std::vector<std::string>& texts) {
  StackDebugInfo::Descr marker("n.cpp", "level");
  if (depth == 101) {
    texts.push_back(StackDebugInfo::GetStack());
    return;
  }
  Nest(depth + 1, texts);
  if (depth == 100) texts.push_back(StackDebugInfo::GetStack());
}

TEST(DebugDescriptors, StackHoldsAtMostAHundredEntries) {
  std::vector<std::string> texts = OnFreshThread([] {
    std::vector<std::string> t;
    Nest(1, t);
    t.push_back(StackDebugInfo::GetStack());
    return t;
  });
  ASSERT_EQ(3u, texts.size());
  EXPECT_EQ(100u, Lines(texts[0]).size());
  // The 101st stored nothing, so its end popped nothing: the 100th is still listed.
  EXPECT_EQ(100u, Lines(texts[1]).size());
  // Unwinding removes everything except the thread's first descriptor.
  EXPECT_EQ("n.cpp: level", texts[2]);
}

// There is no result to compare: the test passes if the moves and the later destruction of the
// emptied objects run without a crash. The self-move goes through a reference, which keeps
// compilers from warning about it.
TEST(DebugDescriptors, MoveTakesTheQueueAndLeavesTheSourceEmpty) {
  StackDebugInfo a;
  StackDebugInfo b(std::move(a));
  StackDebugInfo c;
  c = std::move(b);
  StackDebugInfo& self = c;
  c = std::move(self);
  SUCCEED();
}

// ---- threads ----

template <int N>
__attribute__((noinline)) std::string ThreadBody() {
  std::string text = Zelvan::GetCallStack();
  asm volatile("" ::: "memory");  // keeps the call out of tail position
  return text;
}

// Threads wait until all eight have arrived, so that their walks overlap. Each writes only its own
// element of a vector sized beforehand, so no lock is needed.
TEST(CallStackText, EightThreadsAtOnceEachGetTheirOwnFrames) {
  std::vector<std::string> texts(8);
  std::atomic<int> ready{0};
  auto run = [&](int index, std::string (*body)()) {
    ready.fetch_add(1);
    while (ready.load() < 8) std::this_thread::yield();
    texts[index] = body();
  };
  std::string (*bodies[8])() = {ThreadBody<0>, ThreadBody<1>, ThreadBody<2>, ThreadBody<3>,
                                ThreadBody<4>, ThreadBody<5>, ThreadBody<6>, ThreadBody<7>};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back(run, i, bodies[i]);
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const std::string name = "ThreadBody<" + std::to_string(j) + ">";
      // Text i must contain ThreadBody<i> and none of the other seven names; a foreign name would
      // mean that frames were mixed between threads.
      EXPECT_EQ(i == j, texts[i].find(name) != std::string::npos) << i << " " << texts[i];
    }
  }
}

}  // namespace
