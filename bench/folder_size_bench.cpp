// The folder measurer against `du -sk` on a generated package-store-like tree of about 100,000
// files (a content store, packages hard-linked into it, package links, plain sources), warm cache.
// Limit the cores with taskset to see the pool at 1, 2 or 4 threads:
//   taskset -c 0 build/bench/folder_size_bench
// Options: --root DIR (where to make the tree; default the temporary folder), --runs N,
// --tree DIR (measure a tree made before and kept), --keep (keep the tree made).
#include "disk/folder_size.h"
#include "platform/cores.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Builds a fixed tree of stored files, hard links into them, folder symbolic links and plain
// sources, or takes a kept one, then compares FolderSize::measure against du on it. du's byte
// count less the blocks of folders and links is the reference the measured total must equal.
// Timing runs alternate du and measure, and medians, best runs and processor time per run are
// printed. The exit status is 0 when the totals agree and 2 when they differ.
extern char** environ;

namespace {

// Package files link to store indices package * 40 + file, at most 39,999, so all of them fall
// inside the 51,200 stored files.
constexpr int kBuckets = 256, kPerBucket = 200;        // 51,200 stored files
constexpr int kPackages = 1000, kFilesPerPackage = 40;  // 40,000 links into the store
constexpr int kSourceFiles = 10000;

// A linear congruential step with a fixed seed in makeTree, so every made tree gets the same file
// sizes; the shift drops the low 8 bits, leaving a value below 2^24.
std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Writes min(size, 16,384) bytes; callers ask for under 12,000, so the size is written in full,
// and 0 leaves an empty file. The parent folder must already exist.
void writeData(const fs::path& path, std::size_t size) {
  static const std::string block(16384, 'p');
  std::ofstream out(path, std::ios::binary);
  out.write(block.data(), static_cast<std::streamsize>(std::min(size, block.size())));
}

std::string numbered(std::string prefix, int number, const char* suffix) {
  prefix += std::to_string(number);
  return prefix += suffix;
}

std::string storePath(int index) {
  char name[64];
  // The bucket folder is the index modulo 256 in hex, such as 300 giving "2c"; the raw index in
  // the name keeps every file name distinct.
  std::snprintf(name, sizeof name, "store/files/%02x/%08x%08x-index", index % kBuckets, index * 2654435761u, index);
  return name;
}

void makeTree(const fs::path& root) {
  std::uint32_t state = 42;
  // Bucket folders are made first because writeData does not create folders.
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    char name[32];
    std::snprintf(name, sizeof name, "store/files/%02x", bucket);
    fs::create_directories(root / name);
  }
  for (int i = 0; i < kBuckets * kPerBucket; ++i) writeData(root / storePath(i), nextRandom(state) % 12000);
  for (int package = 0; package < kPackages; ++package) {
    std::string name = numbered("pkg", package, "");
    fs::path home = root / "project/node_modules/.pnpm" / (name + "@1.0.0") / "node_modules" / name;
    for (int file = 0; file < kFilesPerPackage; ++file) {
      // Files 0 to 9 sit in the package folder, 10 to 24 in lib and 25 to 39 in
      // lib/internal/helpers.
      fs::path folder = home / (file < 10 ? "" : file < 25 ? "lib" : "lib/internal/helpers");
      fs::create_directories(folder);
      // A hard link shares the stored file's inode, so du counts those blocks once, and a correct
      // measure must as well.
      fs::create_hard_link(root / storePath(package * kFilesPerPackage + file), folder / numbered("f", file, ".js"));
    }
    fs::create_directories(root / "project/node_modules");
    fs::create_directory_symlink(home, root / "project/node_modules" / name);
  }
  for (int i = 0; i < kSourceFiles; ++i) {
    // Sources spread over 10 by 10 folders of 100 files each; i = 4321 goes to src/4/3/s4321.ts.
    fs::path folder = root / "project/src" / std::to_string(i / 1000) / std::to_string(i / 100 % 10);
    fs::create_directories(folder);
    writeData(folder / numbered("s", i, ".ts"), nextRandom(state) % 9000);
  }
}

// The space du counts beyond regular files: folders and symbolic links.
std::uint64_t folderAndLinkBlocks(const fs::path& root) {
  std::uint64_t sum = 0;
  struct stat status;
  // The iterator below never yields the root itself, so its blocks are added here; st_blocks
  // counts 512-byte units.
  if (::lstat(root.c_str(), &status) == 0) sum += static_cast<std::uint64_t>(status.st_blocks) * 512;
  // The iterator does not follow directory links, so each package link is counted once as a link
  // and its target is not walked twice.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) sum += static_cast<std::uint64_t>(status.st_blocks) * 512;
  }
  return sum;
}

double cpuMilliseconds(const struct rusage& usage) {
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// du's first number for the tree, in the given block size; adds the processor time it took.
std::uint64_t runDu(const std::string& blockOption, const fs::path& root, double* cpu = nullptr) {
  int pipeEnds[2];
  // O_CLOEXEC keeps the read end out of du; dup2 onto descriptor 1 leaves the copy open in the
  // child.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  std::string program = "/usr/bin/du";
  std::vector<char*> argv = {program.data(), const_cast<char*>("-s"), const_cast<char*>(blockOption.c_str()),
                             const_cast<char*>(root.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  ::close(pipeEnds[0]);
  int status;
  struct rusage usage;
  ::wait4(pid, &status, 0, &usage);
  if (cpu) *cpu += cpuMilliseconds(usage);
  // strtoull stops at the tab after du's first number, so the path that follows is ignored.
  return std::strtoull(output.c_str(), nullptr, 10);
}

double elapsedMilliseconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::temp_directory_path();
  fs::path root;
  int runs = 7;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else if (hasValue && std::strcmp(argv[i], "--root") == 0) base = argv[++i];
    else if (hasValue && std::strcmp(argv[i], "--tree") == 0) root = argv[++i], keep = true;
    else if (hasValue && std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
  }
  if (root.empty()) {
    std::string pattern = (base / "tavlin-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the made folder.
    if (!::mkdtemp(pattern.data())) return 1;
    root = pattern;
    std::printf("making the tree under %s ...\n", root.c_str());
    makeTree(root);
  }

  // This first untimed measure, like the du -B1 call, reads the whole tree before any timing
  // starts.
  std::uint64_t measured = FolderSize::measure({root.string()});  // also warms the cache
  // -B1 makes du report bytes of allocated blocks, the unit the measured total is compared in.
  std::uint64_t duBytes = runDu("-B1", root);
  std::uint64_t extra = folderAndLinkBlocks(root);
  // Taken in turns, so a change in the machine's load hits both alike.
  std::vector<double> duTimes, ownTimes;
  double duCpu = 0;
  struct rusage before, after;
  ::getrusage(RUSAGE_SELF, &before);
  for (int run = 0; run < runs; ++run) {
    duTimes.push_back(elapsedMilliseconds([&] { runDu("-k", root, &duCpu); }));
    ownTimes.push_back(elapsedMilliseconds([&] { FolderSize::measure({root.string()}); }));
  }
  ::getrusage(RUSAGE_SELF, &after);
  // Processor time spent does not depend on how busy the machine is.
  double ownCpu = cpuMilliseconds(after) - cpuMilliseconds(before);
  std::sort(duTimes.begin(), duTimes.end());
  std::sort(ownTimes.begin(), ownTimes.end());
  // With runs of 7 the sorted index 3 is the median; runs is at least 1, so the index exists.
  double duMedian = duTimes[runs / 2], ownMedian = ownTimes[runs / 2];

  std::printf("usable cores        %u\n", platform::usableCores());
  std::printf("du -sk              %8.1f ms median, %8.1f ms best of %d\n", duMedian, duTimes.front(), runs);
  std::printf("FolderSize::measure %8.1f ms median, %8.1f ms best of %d\n", ownMedian, ownTimes.front(), runs);
  std::printf("speed-up            %8.2fx median, %8.2fx best\n", duMedian / ownMedian, duTimes.front() / ownTimes.front());
  std::printf("processor time      du %.1f ms, measure %.1f ms a run\n", duCpu / runs, ownCpu / runs);
  std::printf("du bytes            %llu, less folders and links %llu\n", static_cast<unsigned long long>(duBytes),
              static_cast<unsigned long long>(duBytes - extra));
  std::printf("measured bytes      %llu (%s)\n", static_cast<unsigned long long>(measured),
              measured == duBytes - extra ? "equal" : "DIFFERENT");
  if (!keep) fs::remove_all(root);
  // The exit status repeats the equality check printed above, so a script can tell a mismatch
  // apart from a failed start.
  return measured == duBytes - extra ? 0 : 2;
}
