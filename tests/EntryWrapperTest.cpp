/*
 * Checks both entry points against the arguments a main function receives. EntryWrapperWchar runs
 * in this process on hand-built wide arrays, with Recorder copying what the main function saw into
 * a Seen that the test inspects afterwards. EntryWrapper takes the command line of the running
 * process instead, so one test compares it with this program's own path and the others start a
 * separate probe program through RunProbe. The probe prints NUL-separated pieces and exits with 40
 * plus its argument count, or with 99 after an exception.
 */
#include "Core/Interfaces/EntryWrapper.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <utf8.h>

// POSIX leaves this declaration to the program; RunProbe passes it on so that the probe inherits
// this environment.
extern char** environ;

namespace {

using Zelvan::Core::EntryWrapper;
using Zelvan::Core::EntryWrapperWchar;

// What a main function saw: its arguments, and whether its array ended in null.
struct Seen {
  // Starts at -1 so that a main function that never ran differs from one that ran with no
  // arguments.
  int argc = -1;
  std::vector<std::string> argv;
  bool nullAtEnd = false;
  // Recorder only ever clears this, so it stays true for zero or one argument.
  bool contiguous = true;
};

// The returned function keeps the raw pointer, so the Seen must outlive the call. It appends to
// argv without clearing it, so each run needs a fresh Seen. The strings are copied, which lets the
// test look at them after the wrapper has returned.
std::function<int(int, char**)> Recorder(Seen* seen, int result = 0) {
  return [seen, result](int argc, char** argv) {
    seen->argc = argc;
    for (int i = 0; i < argc; ++i) {
      seen->argv.emplace_back(argv[i]);
      // The block is one buffer: each argument starts right after the previous one's zero byte.
      if (i > 0 && argv[i] != argv[i - 1] + seen->argv[i - 1].size() + 1) seen->contiguous = false;
    }
    seen->nullAtEnd = argv[argc] == nullptr;
    return result;
  };
}

TEST(EntryWrapperWchar, HandsUtf8CopiesOfTheArguments) {
  std::wstring program = L"prog";
  // Covers UTF-8 lengths of one to four bytes. The last two units are a surrogate pair: 0x10000 +
  // 0x3D * 0x400 + 0x200 = 0x1F600, which becomes F0 9F 98 80. Where wchar_t has 32 bits the
  // halves still arrive as two elements and must be joined.
  std::wstring name = {L'G', L'r', 0xFC, 0xDF, L'e', 0x20AC, 0xD83D, 0xDE00};
  std::wstring empty;
  wchar_t* argv[] = {program.data(), name.data(), empty.data(), nullptr};
  Seen seen;
  EXPECT_EQ(7, EntryWrapperWchar(3, argv, Recorder(&seen, 7)));
  EXPECT_EQ(3, seen.argc);
  // The extra parentheses keep the macro from splitting at the commas inside the braces.
  EXPECT_EQ((std::vector<std::string>{
                "prog", "Gr\xC3\xBC\xC3\x9F" "e\xE2\x82\xAC\xF0\x9F\x98\x80", ""}),
            seen.argv);
  EXPECT_TRUE(seen.nullAtEnd);
  EXPECT_TRUE(seen.contiguous);
}

TEST(EntryWrapperWchar, ArgcZeroGivesOnlyTheNullEntry) {
  wchar_t* argv[] = {nullptr};
  Seen seen;
  EntryWrapperWchar(0, argv, Recorder(&seen));
  EXPECT_EQ(0, seen.argc);
  EXPECT_TRUE(seen.nullAtEnd);
}

TEST(EntryWrapperWchar, TakesOnlyTheFirstArgcArguments) {
  std::wstring first = L"first", second = L"second";
  wchar_t* argv[] = {first.data(), second.data(), nullptr};
  Seen seen;
  // The second argument is present in the array, so the count decides where copying stops, not the
  // null entry.
  EntryWrapperWchar(1, argv, Recorder(&seen));
  EXPECT_EQ(std::vector<std::string>{"first"}, seen.argv);
  EXPECT_TRUE(seen.nullAtEnd);
}

TEST(EntryWrapperWchar, BadInputThrowsBeforeTheMainFunctionRuns) {
  std::wstring good = L"good";
  // Three ways to break UTF-16: a lead surrogate at the end, a lead followed by a letter, and a
  // trail with no lead before it.
  std::wstring endsInLead = {L'a', 0xD800};
  std::wstring leadThenLetter = {0xD800, L'A'};
  std::wstring loneTrail = {0xDC00};
  bool called = false;
  auto hostMain = [&called](int, char**) { called = true; return 0; };

  for (std::wstring* bad : {&endsInLead, &leadThenLetter, &loneTrail}) {
    // The bad argument comes second, so a first one that converts well must not be enough to start
    // the main function.
    wchar_t* argv[] = {good.data(), bad->data(), nullptr};
    EXPECT_THROW(EntryWrapperWchar(2, argv, hostMain), utf8::invalid_utf16);
  }
  // A negative count reads no argument at all.
  EXPECT_THROW(EntryWrapperWchar(-1, nullptr, hostMain), std::bad_alloc);
  EXPECT_THROW(EntryWrapperWchar(-2, nullptr, hostMain), std::bad_alloc);
  EXPECT_FALSE(called);

  wchar_t* argv[] = {good.data(), nullptr};
  // nullptr makes an empty std::function. The arguments are valid here, so the exception comes
  // from calling it.
  EXPECT_THROW(EntryWrapperWchar(1, argv, nullptr), std::bad_function_call);
}

TEST(EntryWrapperWchar, ExceptionOfTheMainFunctionPassesThrough) {
  std::wstring program = L"prog";
  wchar_t* argv[] = {program.data(), nullptr};
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not convert to a function returning int.
  auto hostMain = [](int, char**) -> int { throw std::runtime_error("from main"); };
  EXPECT_THROW(EntryWrapperWchar(1, argv, hostMain), std::runtime_error);
}

TEST(EntryWrapper, HandsThisProgramAsArgumentZero) {
  Seen seen;
  EntryWrapper(Recorder(&seen));
  ASSERT_GE(seen.argc, 1);
  // Compares file identity, not text, since argument zero may be a relative path or a link to the
  // executable.
  EXPECT_TRUE(boost::filesystem::equivalent(seen.argv[0], "/proc/self/exe")) << seen.argv[0];
  EXPECT_TRUE(seen.nullAtEnd);
}

struct ProbeRun {
  std::vector<std::string> pieces;  // what the probe printed, split at its NUL bytes
  // Stays -1 if the pipe or the spawn fails, or if a signal ends the probe; a real exit status is
  // never negative.
  int exitCode = -1;
};

// Runs the probe program with exactly `arguments` as its command line.
ProbeRun RunProbe(const std::vector<std::string>& arguments) {
  ProbeRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, ENTRY_WRAPPER_PROBE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or read would never report the end of the
  // output.
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  // Reads to the end before waiting: a probe blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, n);
  close(pipeEnds[0]);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Two NUL bytes in a row give an empty piece, which is how empty arguments survive. Text after
  // the last NUL is dropped.
  for (size_t begin = 0, end; (end = output.find('\0', begin)) != std::string::npos; begin = end + 1) {
    run.pieces.push_back(output.substr(begin, end - begin));
  }
  return run;
}

TEST(EntryWrapper, HandsTheProcessCommandLineUnchanged) {
  const std::vector<std::string> arguments = {
      "probe", "Gr\xC3\xBC\xC3\x9F" "e", "", "two words", "\xF0\x9F\x98\x80", ""};
  const ProbeRun run = RunProbe(arguments);
  // Six arguments, and 40 + 6 = 46.
  EXPECT_EQ(46, run.exitCode);
  std::vector<std::string> expected = {"6"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  expected.push_back("null");
  EXPECT_EQ(expected, run.pieces);
}

TEST(EntryWrapper, ArgumentThatIsNotUtf8ThrowsBeforeTheMainFunctionRuns) {
  // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
  const ProbeRun run = RunProbe({"probe", "ok", "bad \xC3\x28"});
  EXPECT_EQ(99, run.exitCode);
  // The lone piece also shows that the main function printed no argument count.
  EXPECT_EQ(std::vector<std::string>{"threw Invalid UTF-8"}, run.pieces);
}

}  // namespace
