// CopyFiles against cp (coreutils) on the same files: one 1 GiB file, and 10,000 files of 4 KiB,
// each into a folder on the sources' own file system and into one on /dev/shm (another file
// system, where the machine has it). Sources are read once before timing, so both sides copy
// from a warm page cache; each iteration copies into a fresh, empty destination folder.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "Core/Interfaces/CopyFiles.h"
#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program; RunCp passes it on so that cp gets this process's
// environment.
extern char** environ;

namespace {

namespace fs = boost::filesystem;
using FilePairs = std::vector<std::pair<Zelvan::ioPath, Zelvan::ioPath>>;

const unsigned long long kLargeBytes = 1ULL << 30;
const int kSmallFiles = 10000;
const size_t kSmallBytes = 4096;

// The source files, made once under a temporary folder and removed at exit.
class Sources {
 public:
  static Sources& Get() {
    static Sources sources;
    return sources;
  }
  const std::string& root() const { return folder_.path(); }
  const std::string& large() const { return large_; }
  const std::vector<std::string>& small() const { return small_; }

 private:
  // folder_ is constructed before this body runs, so root() already names the folder. All files
  // are written first and read afterwards.
  Sources() {
    large_ = root() + "/large.bin";
    Write(large_, kLargeBytes);
    fs::create_directory(root() + "/small");
    for (int i = 0; i < kSmallFiles; ++i) {
      small_.push_back(root() + "/small/file" + std::to_string(i));
      Write(small_.back(), kSmallBytes);
    }
    WarmUp(large_);
    for (const std::string& file : small_) WarmUp(file);
  }

  static void Write(const std::string& path, unsigned long long size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    // 31 is odd, so the low byte takes all 256 values before it repeats: the files hold no long
    // runs of zeros that a copy could skip.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    // The large file takes 1024 full blocks of 1 MiB; a small one takes a single write of 4096
    // bytes.
    for (unsigned long long left = size; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<unsigned long long>(left, block.size()));
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  static void WarmUp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    // A short last read sets the stream's fail state but still has a count. For a 4096-byte file
    // the first read gives 4096 and fails, the second gives 0 and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    }
  }

  Zelvan::Testing::TempDir folder_;
  std::string large_;
  std::vector<std::string> small_;
};

// A folder on /dev/shm when that is another file system than the sources'; removed at exit.
class OtherFileSystem {
 public:
  static OtherFileSystem& Get() {
    static OtherFileSystem other;
    return other;
  }
  bool available() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  ~OtherFileSystem() {
    boost::system::error_code ignored;
    // Runs at exit, so the error-code overload keeps a failed removal from throwing out of the
    // destructor.
    if (available()) fs::remove_all(root_, ignored);
  }

 private:
  OtherFileSystem() {
    struct stat shm {}, sources {};
    // Equal device numbers mean one file system. root_ then stays empty, available() is false and
    // the cases for the other file system are skipped.
    if (stat("/dev/shm", &shm) != 0 || stat(Sources::Get().root().c_str(), &sources) != 0 ||
        shm.st_dev == sources.st_dev) {
      return;
    }
    std::string pattern = "/dev/shm/zelvan-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, hence the writable buffer; root_ is
    // set only once the folder exists.
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  std::string root_;
};

// Arg 1: 0 for the sources' file system, 1 for the other one.
std::string FreshDestination(int where) {
  // With a non-zero `where`, available() must hold: an empty root would make this "/destination".
  // Both benchmarks call SkipWithoutOtherFileSystem first.
  const std::string destination =
      (where == 0 ? Sources::Get().root() : OtherFileSystem::Get().root()) + "/destination";
  // Both benchmarks share this path, so what the previous iteration copied has to go before the
  // folder is made anew.
  fs::remove_all(destination);
  fs::create_directory(destination);
  return destination;
}

bool SkipWithoutOtherFileSystem(benchmark::State& state, int where) {
  // True tells the caller to return, as SkipWithError only marks the run and does not leave the
  // function.
  if (where == 0 || OtherFileSystem::Get().available()) return false;
  state.SkipWithError("/dev/shm is not another file system here");
  return true;
}

FilePairs PairsInto(const std::vector<std::string>& sources, const std::string& destination) {
  FilePairs pairs;
  for (const std::string& source : sources) {
    // Only the last path component is kept, so ".../small/file7" becomes destination + "/file7";
    // sources must therefore differ in file name.
    pairs.emplace_back(Zelvan::ioPath(source),
                       Zelvan::ioPath(destination + "/" + fs::path(source).filename().string()));
  }
  return pairs;
}

// cp -t destination sources..., run directly (no shell).
void RunCp(const std::vector<std::string>& sources, const std::string& destination) {
  std::vector<std::string> arguments{"cp", "-t", destination};
  arguments.insert(arguments.end(), sources.begin(), sources.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, so that vector must be complete before this
  // loop and outlive the spawn; growing it could move the strings.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start cp");
  }
  int status = 0;
  // Waiting here puts the whole run of cp, process start included, inside the timed section. A cp
  // ended by a signal counts as failed, like a non-zero exit status.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

std::vector<std::string> Workload(int which) {
  return which == 0 ? std::vector<std::string>{Sources::Get().large()} : Sources::Get().small();
}

void SetBytes(benchmark::State& state, int which, int where) {
  const unsigned long long bytes =
      which == 0 ? kLargeBytes : static_cast<unsigned long long>(kSmallFiles) * kSmallBytes;
  // Called after the loop, when iterations() is the final count: three rounds of the small files
  // make 3 * 10000 * 4096 = 122,880,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(which == 0 ? "one 1 GiB file" : "10000 files of 4 KiB") +
                 (where == 0 ? ", same file system" : ", to /dev/shm"));
}

void BM_CopyFiles(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int where = static_cast<int>(state.range(1));
  if (SkipWithoutOtherFileSystem(state, where)) return;
  // The first use of the sources creates and warms them, which has to happen before the timed loop
  // starts.
  const std::vector<std::string> sources = Workload(which);
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying the destination and building the 1 or 10000 path pairs stay outside the measured
    // time.
    const FilePairs pairs = PairsInto(sources, FreshDestination(where));
    state.ResumeTiming();
    if (!Zelvan::Core::CopyFiles(pairs, nullptr, true)) state.SkipWithError("copy failed");
  }
  SetBytes(state, which, where);
}

void BM_Cp(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int where = static_cast<int>(state.range(1));
  if (SkipWithoutOtherFileSystem(state, where)) return;
  const std::vector<std::string> sources = Workload(which);
  for (auto _ : state) {
    state.PauseTiming();
    // Only the folder is prepared untimed; RunCp builds its argument list within the measured
    // time.
    const std::string destination = FreshDestination(where);
    state.ResumeTiming();
    RunCp(sources, destination);
  }
  SetBytes(state, which, where);
}

}  // namespace

// Both sides in one run, on the same files; each case's ratio is of the medians.
#define ZELVAN_COPY_BENCHMARK(name, workload, where)                                         \
  BENCHMARK(name)                                                                            \
      ->Args({workload, where})                                                              \
      ->Iterations(3)                                                                        \
      ->Repetitions(5)                                                                       \
      ->UseRealTime()                                                                        \
      ->Unit(benchmark::kMillisecond)
// The first number picks the workload (0 large, 1 small), the second the destination. Each case
// makes 3 * 5 = 15 copies. Real time is needed because cp works in a child process, whose CPU time
// is not this process's own.
ZELVAN_COPY_BENCHMARK(BM_CopyFiles, 0, 0);
ZELVAN_COPY_BENCHMARK(BM_Cp, 0, 0);
ZELVAN_COPY_BENCHMARK(BM_CopyFiles, 1, 0);
ZELVAN_COPY_BENCHMARK(BM_Cp, 1, 0);
ZELVAN_COPY_BENCHMARK(BM_CopyFiles, 0, 1);
ZELVAN_COPY_BENCHMARK(BM_Cp, 0, 1);
ZELVAN_COPY_BENCHMARK(BM_CopyFiles, 1, 1);
ZELVAN_COPY_BENCHMARK(BM_Cp, 1, 1);

BENCHMARK_MAIN();
