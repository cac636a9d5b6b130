// The floor under the process scan: one plain pass over /proc that reads what the scan has to read
// and nothing else, with no bookkeeping. Every process's stat and its folder's owner; for the
// processes of the user running it, the command line, the environment (searched for the marker)
// and the links of its standard output and error; for the marked ones, the links of all their
// open files; and the machine's listening TCP sockets, from the kernel's sock_diag dump. Prints
// what it found.
//   build/bench/scan_floor
// With --plain N it makes N plain passes instead, each reading every process's stat and, of the
// user's processes, the environment, and prints the median processor time of one pass: what an
// idle look is held against.
//   build/bench/scan_floor --plain 5
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the file name below folder into buffer, which grows as needed; the bytes read, -1 on error.
long readAll(int folder, const char* name, std::vector<char>& buffer) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long length = 0;
  for (;;) {
    if (static_cast<std::size_t>(length) == buffer.size()) buffer.resize(buffer.size() * 2);
    const ssize_t count = ::read(fd, buffer.data() + length, buffer.size() - static_cast<std::size_t>(length));
    if (count <= 0) break;
    length += count;
  }
  ::close(fd);
  return length;
}

int socketLinks(int folder) {
  const int fds = ::openat(folder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fds < 0) return 0;
  DIR* listing = ::fdopendir(fds);
  if (!listing) {
    ::close(fds);
    return 0;
  }
  int sockets = 0;
  char target[256];
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const ssize_t length = ::readlinkat(::dirfd(listing), entry->d_name, target, sizeof target);
    sockets += length > 7 && std::memcmp(target, "socket:", 7) == 0;
  }
  ::closedir(listing);
  return sockets;
}

// The machine's listening TCP sockets, IPv4 and IPv6, as the kernel's sock_diag dump gives them; -1
// when it does not.
long listeningSockets(std::vector<char>& buffer) {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  long count = 0;
  for (const int family : {AF_INET, AF_INET6}) {
    struct {
      nlmsghdr header;
      inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = static_cast<unsigned char>(family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = 1u << 10;  // listening
    if (::send(fd, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) break;
    for (bool done = false; !done;) {
      const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (received <= 0) break;
      auto length = static_cast<unsigned>(received);
      for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
           message = NLMSG_NEXT(message, length)) {
        done = message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR;
        count += message->nlmsg_type == SOCK_DIAG_BY_FAMILY;
      }
    }
  }
  ::close(fd);
  return count;
}

double processorMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Reads every process's stat and owner, and hands the folder of each of the user's processes to
// read; the processes seen, -1 when /proc cannot be listed.
template <class Read>
long eachProcess(uid_t user, std::vector<char>& buffer, long& users, Read read) {
  long processes = 0;
  users = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return -1;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const int folder = ::openat(::dirfd(proc), entry->d_name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat info {};
    if (readAll(folder, "stat", buffer) > 0 && ::fstat(folder, &info) == 0) {
      ++processes;
      if (info.st_uid == user) {
        ++users;
        read(folder);
      }
    }
    ::close(folder);
  }
  ::closedir(proc);
  return processes;
}

// Every process's stat and owner, and the environment of the user's: the processes seen.
long plainPass(uid_t user, std::vector<char>& buffer, long& users) {
  return eachProcess(user, buffer, users, [&buffer](int folder) { readAll(folder, "environ", buffer); });
}

int plainPasses(int passes) {
  std::vector<char> buffer(1 << 16);
  std::vector<double> times;
  long processes = 0, users = 0;
  for (int pass = 0; pass < std::max(passes, 1); ++pass) {
    const double before = processorMs();
    processes = plainPass(::getuid(), buffer, users);
    times.push_back(processorMs() - before);
  }
  std::sort(times.begin(), times.end());
  std::printf("plain pass: processes %ld, the user's %ld, processor %.1f ms per pass (median of %zu)\n", processes,
              users, times[times.size() / 2], times.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plain") == 0) return plainPasses(std::atoi(argv[2]));
  std::vector<char> buffer(1 << 16);
  long users = 0, marked = 0, sockets = 0;
  char link[4096];
  const long processes = eachProcess(::getuid(), buffer, users, [&](int folder) {
    readAll(folder, "cmdline", buffer);
    const long length = readAll(folder, "environ", buffer);
    if (length > 0 && ::memmem(buffer.data(), static_cast<std::size_t>(length), "CLAUDECODE=1", 12)) {
      ++marked;
      sockets += socketLinks(folder);
    } else {
      ::readlinkat(folder, "fd/1", link, sizeof link);
      ::readlinkat(folder, "fd/2", link, sizeof link);
    }
  });
  if (processes < 0) return 1;
  const long listening = listeningSockets(buffer);
  std::printf("processes %ld, the user's %ld, marked %ld, their sockets %ld, listening TCP sockets %ld\n", processes,
              users, marked, sockets, listening);
  return 0;
}
