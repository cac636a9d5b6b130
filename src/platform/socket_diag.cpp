/*
 * Asks the kernel over a sock_diag netlink socket for TCP sockets in the listening state, first
 * for IPv4 and then for IPv6, gathering inode and port pairs into one list. Each dump sends one
 * request, then reads datagrams into a reused buffer and parses them with addDumpedSockets until
 * the end marker. Any breakdown yields no answer, so the caller reads the files instead; a
 * shortage is the exception and is reported as a failure.
 */
#include "platform/socket_diag.h"

#include "common/shortage.h"

#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// A dump request selects states by bit, so 1u << 10 picks listening sockets alone.
constexpr int kListen = 10;  // TCP_LISTEN among the kernel's socket states
constexpr std::size_t kDatagram = 32 * 1024;

// A netlink socket closed when the value goes.
class Socket {
 public:
  Socket() : m_fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// The outcome of one dump: done, refused (read the files instead) or a shortage.
struct Dumped {
  bool done = false;
  const char* shortage = nullptr;
};

// The outcome carries a shortage only when shortage::of gives one for errno; otherwise it counts
// as refused.
Dumped failedCall() { return {false, shortage::of(errno, nullptr)}; }

bool ask(int fd, std::uint8_t family) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.header.nlmsg_seq = family;
  message.request.sdiag_family = family;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = 1u << kListen;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  for (;;) {
    const ssize_t sent =
        ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    if (sent == static_cast<ssize_t>(sizeof message)) return true;
    // A send cut short by a signal is sent again whole.
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

Dumped dump(int fd, std::uint8_t family, std::vector<char>& datagram, std::vector<SocketPort>& sockets) {
  if (!ask(fd, family)) return failedCall();
  for (;;) {
    const ssize_t length = ::recv(fd, datagram.data(), datagram.size(), 0);
    if (length < 0 && errno == EINTR) continue;
    // A closed socket, an error, or the two-second receive limit ends the dump.
    if (length <= 0) return failedCall();
    switch (addDumpedSockets(std::string_view(datagram.data(), static_cast<std::size_t>(length)), sockets)) {
      case DumpStep::more: continue;
      case DumpStep::done: return {true, nullptr};
      case DumpStep::failed: return {};
    }
  }
}

}  // namespace

DumpStep addDumpedSockets(std::string_view datagram, std::vector<SocketPort>& sockets) {
  while (datagram.size() >= sizeof(nlmsghdr)) {
    nlmsghdr header;
    std::memcpy(&header, datagram.data(), sizeof header);
    // The length is checked against what remains before anything past the header is copied.
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size()) return DumpStep::failed;
    if (header.nlmsg_flags & NLM_F_DUMP_INTR) return DumpStep::failed;
    if (header.nlmsg_type == NLMSG_DONE) return DumpStep::done;
    if (header.nlmsg_type == NLMSG_ERROR) return DumpStep::failed;
    // Messages too short to hold an inet_diag_msg are skipped rather than read.
    if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && header.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      inet_diag_msg socket;
      std::memcpy(&socket, datagram.data() + NLMSG_HDRLEN, sizeof socket);
      if (socket.idiag_state == kListen && socket.idiag_inode != 0)
        sockets.emplace_back(socket.idiag_inode, ntohs(socket.id.idiag_sport));
    }
    // Lengths are padded to four bytes, so 86 advances by 88; the min stops the last, unpadded
    // message from running past the end.
    datagram.remove_prefix(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), datagram.size()));
  }
  // Bytes left over that are shorter than a header mean a torn datagram.
  return datagram.empty() ? DumpStep::more : DumpStep::failed;
}

std::optional<ListeningSockets> dumpListeningSockets() {
  ListeningSockets listening;
  Socket socket;
  if (socket.get() < 0) {
    if (const char* missing = shortage::of(errno, nullptr)) listening.failure = missing;
    // When the socket cannot be opened, a shortage is reported as a failure; anything else yields
    // nothing, so the files are read.
    return listening.failure ? std::optional(listening) : std::nullopt;
  }
  // The kernel answers at once; a time limit only keeps a broken answer from stopping the look.
  const timeval limit{2, 0};
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::vector<char> datagram(kDatagram);
  for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
    const Dumped dumped = dump(socket.get(), family, datagram, listening.byInode);
    // A shortage drops sockets already gathered for IPv4.
    if (dumped.shortage) return ListeningSockets{{}, dumped.shortage};
    if (!dumped.done) return std::nullopt;
  }
  return listening;
}

}  // namespace platform
