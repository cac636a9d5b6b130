#include "platform/listening_ports.h"

#include "common/shortage.h"
#include "common/text.h"
#include "platform/socket_diag.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kListen = "0A";

// The blank-separated fields of a line, up to count of them.
std::vector<std::string_view> fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> result;
  while (result.size() < count) {
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos) break;
    line.remove_prefix(begin);
    const std::size_t end = std::min(line.find(' '), line.size());
    result.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return result;
}

template <class Number>
std::optional<Number> hexadecimal(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Every listening socket of a /proc/net/tcp or tcp6 file. The file is read in pieces, as it holds
// every connection of the machine and may be large. Absent when it could not be opened for lack of
// descriptors or memory; a file that is not there (no IPv6) has none.
const char* addListening(const std::string& path, std::vector<SocketPort>& sockets) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return shortage::of(errno, nullptr);
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      if (auto socket = listeningSocket(std::string_view(pending).substr(start, end - start)))
        sockets.push_back(*socket);
    pending.erase(0, start);
  }
  if (auto socket = listeningSocket(pending)) sockets.push_back(*socket);
  ::close(file);
  return nullptr;
}

// One entry per inode, in ascending order: a socket of both tables, or of a dump that repeated
// it, counts once.
ListeningSockets sorted(ListeningSockets listening) {
  auto& sockets = listening.byInode;
  std::sort(sockets.begin(), sockets.end());
  sockets.erase(std::unique(sockets.begin(), sockets.end(),
                            [](const SocketPort& a, const SocketPort& b) { return a.first == b.first; }),
                sockets.end());
  return listening;
}

// The socket inode of the open file that the link name below folder names, if a socket.
std::optional<std::uint64_t> linkedSocket(int folder, const char* name) {
  // "socket:[N]" is short: a longer link is something else, whole or not.
  char target[64];
  const ssize_t length = ::readlinkat(folder, name, target, sizeof target);
  if (length <= 0) return std::nullopt;
  return socketInode(std::string_view(target, static_cast<std::size_t>(length)));
}

}  // namespace

std::optional<std::uint16_t> ListeningSockets::port(std::uint64_t inode) const {
  const auto at = std::lower_bound(byInode.begin(), byInode.end(), SocketPort{inode, 0});
  if (at == byInode.end() || at->first != inode) return std::nullopt;
  return at->second;
}

ListeningSockets listeningSocketsFromFiles(const std::string& root) {
  ListeningSockets listening;
  for (const char* table : {"/net/tcp", "/net/tcp6"})
    if (const char* missing = addListening(root + table, listening.byInode)) return {{}, missing};
  return sorted(std::move(listening));
}

ListeningSockets listeningSockets(const std::string& root) {
  if (root == "/proc")
    if (std::optional<ListeningSockets> dumped = dumpListeningSockets()) return sorted(std::move(*dumped));
  return listeningSocketsFromFiles(root);
}

std::optional<SocketPort> listeningSocket(std::string_view line) {
  // sl, local address:port, remote address:port, state, queues, timer, retransmits, uid, timeout, inode
  const std::vector<std::string_view> columns = fields(line, 10);
  if (columns.size() < 10 || columns[3] != kListen) return std::nullopt;
  const std::size_t colon = columns[1].rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = hexadecimal<std::uint16_t>(columns[1].substr(colon + 1));
  const auto inode = readNumber<std::uint64_t>(columns[9]);
  if (!port || !inode || *inode == 0) return std::nullopt;
  return std::make_pair(*inode, *port);
}

std::optional<std::uint64_t> socketInode(std::string_view link) {
  constexpr std::string_view kPrefix = "socket:[";
  if (!link.starts_with(kPrefix) || !link.ends_with(']')) return std::nullopt;
  return readNumber<std::uint64_t>(link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1));
}

std::vector<std::uint64_t> socketInodes(std::int32_t pid, const std::string& root) {
  std::vector<std::pair<int, std::uint64_t>> sockets;
  if (pid <= 0) return {};
  const int fd = ::open((root + "/" + decimal(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  // The folder is listed straight into this buffer, without a DIR of its own.
  alignas(dirent64) char listing[16 * 1024];
  for (ssize_t count; (count = ::getdents64(fd, listing, sizeof listing)) > 0;) {
    for (ssize_t at = 0; at < count;) {
      const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
      at += entry->d_reclen;
      if (const std::optional<int> number = readNumber<int>(entry->d_name))
        if (auto inode = linkedSocket(fd, entry->d_name)) sockets.emplace_back(*number, *inode);
    }
  }
  ::close(fd);
  std::sort(sockets.begin(), sockets.end());
  std::vector<std::uint64_t> inodes;
  inodes.reserve(sockets.size());
  for (const auto& socket : sockets) inodes.push_back(socket.second);
  return inodes;
}

std::map<std::int32_t, std::vector<std::uint16_t>> listeningPorts(const std::vector<std::int32_t>& pids,
                                                                 const std::string& root) {
  std::map<std::int32_t, std::vector<std::uint16_t>> ports;
  if (pids.empty()) return ports;
  const ListeningSockets listening = listeningSockets(root);
  if (listening.byInode.empty()) return ports;
  for (std::int32_t pid : pids) {
    if (pid <= 0 || ports.contains(pid)) continue;
    std::vector<std::uint16_t> found;
    for (std::uint64_t inode : socketInodes(pid, root))
      if (auto port = listening.port(inode)) found.push_back(*port);
    if (!found.empty()) ports.emplace(pid, std::move(found));
  }
  return ports;
}

}  // namespace platform
