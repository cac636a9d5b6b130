// The kernel's listening TCP sockets over netlink: the dump's datagrams read as the kernel writes
// them, the dump against /proc/net/tcp and tcp6 on this machine, and the files taking over where
// netlink is refused.
#include "platform/listening_ports.h"
#include "platform/socket_diag.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <linux/filter.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/seccomp.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using platform::DumpStep;
using platform::SocketPort;

// One netlink message as the kernel lays it out: its header, then its payload, padded to four bytes.
std::string message(std::uint16_t type, std::uint16_t flags, const void* payload, std::size_t size) {
  nlmsghdr header{};
  // nlmsg_len is the header plus the unpadded payload, while the buffer below is NLMSG_SPACE,
  // rounded up to four bytes and zero-filled. This is how a parser must find each next message.
  header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(size));
  header.nlmsg_type = type;
  header.nlmsg_flags = flags;
  std::string bytes(NLMSG_SPACE(size), '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  if (size > 0) std::memcpy(bytes.data() + NLMSG_HDRLEN, payload, size);
  return bytes;
}

// The default NLM_F_MULTI marks a part of a multipart dump reply. Only the family, state, source
// port and inode are set; every other field stays zero.
std::string socketMessage(std::uint8_t state, std::uint16_t port, std::uint32_t inode, std::uint16_t flags = NLM_F_MULTI) {
  inet_diag_msg socket{};
  socket.idiag_family = AF_INET;
  socket.idiag_state = state;
  socket.id.idiag_sport = htons(port);
  socket.idiag_inode = inode;
  return message(SOCK_DIAG_BY_FAMILY, flags, &socket, sizeof socket);
}

std::string done() {
  const int status = 0;
  // NLMSG_DONE carries an int status, and 0 is a plain end of the dump.
  return message(NLMSG_DONE, NLM_F_MULTI, &status, sizeof status);
}

std::string error(int code) {
  nlmsgerr failure{};
  // The kernel reports failures as a negative errno in nlmsgerr.error, so error(EPERM) writes
  // -EPERM.
  failure.error = -code;
  return message(NLMSG_ERROR, 0, &failure, sizeof failure);
}

// These follow the kernel's TCP state numbers, where TCP_ESTABLISHED is 1 and TCP_LISTEN is 10.
constexpr std::uint8_t kListen = 10, kEstablished = 1;

TEST(SocketDiag, DatagramsOfADump) {
  // Each case holds one datagram fed to addDumpedSockets, the step it must return, and the sockets
  // it must append. A SocketPort reads as {inode, port}, e.g. {5001, 8080}.
  const struct Case {
    const char* what;
    std::string datagram;
    DumpStep step;
    std::vector<SocketPort> sockets;
  } cases[] = {
      {"listening sockets, the rest skipped, more to come",
       socketMessage(kListen, 8080, 5001) + socketMessage(kEstablished, 40000, 5002) + socketMessage(kListen, 5173, 6001),
       DumpStep::more, {{5001, 8080}, {6001, 5173}}},
      {"the last socket, then the end", socketMessage(kListen, 22, 7) + done(), DumpStep::done, {{7, 22}}},
      {"the end alone", done(), DumpStep::done, {}},
      {"a socket the kernel gives no inode", socketMessage(kListen, 80, 0) + done(), DumpStep::done, {}},
      {"an error", error(EPERM), DumpStep::failed, {}},
      {"a dump the kernel marks as interrupted", socketMessage(kListen, 80, 9, NLM_F_MULTI | NLM_F_DUMP_INTR),
       DumpStep::failed, {}},
      {"a message longer than the datagram", socketMessage(kListen, 80, 9).substr(0, 40), DumpStep::failed, {}},
      {"a header that claims less than itself",
       [] {
         std::string bytes = socketMessage(kListen, 80, 9);
         // A length of 4 is smaller than the 16-byte netlink header, so the message cannot even
         // hold itself and must be refused rather than looped on.
         const std::uint32_t length = 4;
         std::memcpy(bytes.data(), &length, sizeof length);
         return bytes;
       }(),
       DumpStep::failed, {}},
      {"bytes left over after the last message", socketMessage(kListen, 80, 9) + "abc", DumpStep::failed, {{9, 80}}},
  };
  // Sockets are appended while messages parse, so a datagram that ends in failure can still leave
  // earlier sockets behind, as in the leftover-bytes case, where {9, 80} stays.
  for (const Case& c : cases) {
    std::vector<SocketPort> sockets;
    EXPECT_EQ(platform::addDumpedSockets(c.datagram, sockets), c.step) << c.what;
    EXPECT_EQ(sockets, c.sockets) << c.what;
  }
}

// A listening loopback socket of this process, closed when the value goes.
class Listener {
 public:
  // The address is zeroed, so the port is 0 and the kernel picks a free one, which getsockname
  // reads back. If any step fails, port and inode stay 0; where a machine has no IPv6, the IPv6
  // listener ends up that way.
  explicit Listener(int family) : m_fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *v4;
    } else {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      size = sizeof *v6;
    }
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (m_fd < 0 || ::bind(m_fd, generic, size) != 0 || ::listen(m_fd, 1) != 0 || ::getsockname(m_fd, generic, &size) != 0)
      return;
    m_port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                     : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    struct stat info {};
    // The socket's inode from fstat is the number the netlink dump and /proc/net/tcp report, which
    // is how the tests tie a listener to its entry.
    if (::fstat(m_fd, &info) == 0) m_inode = info.st_ino;
  }
  ~Listener() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  std::uint16_t port() const { return m_port; }
  std::uint64_t inode() const { return m_inode; }

 private:
  int m_fd;
  std::uint16_t m_port = 0;
  std::uint64_t m_inode = 0;
};

// Both ways find the same listeners of this process, on IPv4 and IPv6 (where the machine has it).
TEST(SocketDiag, TheDumpFindsWhatTheFilesShow) {
  const Listener v4(AF_INET), v6(AF_INET6);
  // IPv4 must work, while IPv6 is only checked below when its listener got a port.
  ASSERT_NE(v4.port(), 0);
  const std::optional<platform::ListeningSockets> dumped = platform::dumpListeningSockets();
  // An empty result, as opposed to one carrying a failure, means netlink could not be used at all.
  if (!dumped) GTEST_SKIP() << "netlink is refused here";
  const platform::ListeningSockets files = platform::listeningSocketsFromFiles();
  ASSERT_FALSE(dumped->failure);
  // listeningSockets() is checked alongside the files, so that whatever path it takes agrees with
  // them.
  EXPECT_EQ(platform::listeningSockets().port(v4.inode()), v4.port());
  EXPECT_EQ(files.port(v4.inode()), v4.port());
  if (v6.port() != 0) {
    EXPECT_EQ(platform::listeningSockets().port(v6.inode()), v6.port());
    EXPECT_EQ(files.port(v6.inode()), v6.port());
  }
}

// Refuses every netlink socket with EACCES, as some sandboxes do; the rest of the calls go through.
bool refuseNetlink() {
  // Loads the syscall number; if it is not socket, jumps 3 ahead to ALLOW. Otherwise loads the
  // first argument, the family; if it is not AF_NETLINK, jumps 1 ahead to ALLOW, and else returns
  // EACCES as the errno.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without CAP_SYS_ADMIN, the kernel only accepts a seccomp filter once no_new_privs is set.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where netlink is refused, /proc/net/tcp tells: a child that may not open one still finds its
// listener.
TEST(SocketDiag, WithoutNetlinkTheFilesTell) {
  // Forks because the filter can never be removed, so it must bind only the child. The child
  // reports by exit code: 2 if the filter could not be installed, 3 if the dump was not refused, 1
  // if the lookup came out wrong, and 0 if it passed.
  const pid_t child = ::fork();
  if (child == 0) {
    const Listener listener(AF_INET);
    if (!refuseNetlink()) ::_exit(2);
    if (platform::dumpListeningSockets()) ::_exit(3);  // refused: nothing dumped
    const platform::ListeningSockets listening = platform::listeningSockets();
    ::_exit(!listening.failure && listening.port(listener.inode()) == listener.port() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
