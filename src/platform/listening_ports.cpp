#include "platform/listening_ports.h"

#include "common/text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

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

// Every listening socket of a /proc/net/tcp or tcp6 file, by inode. The file is read in pieces, as
// it holds every connection of the machine and may be large.
void addListening(const std::string& path, std::unordered_map<std::uint64_t, std::uint16_t>& sockets) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return;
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
        sockets.insert(*socket);
    pending.erase(0, start);
  }
  if (auto socket = listeningSocket(pending)) sockets.insert(*socket);
  ::close(file);
}

// The socket inode of the open file that the link name below folder names, if a socket.
std::optional<std::uint64_t> linkedSocket(int folder, const char* name) {
  // "socket:[N]" is short: a longer link is something else, whole or not.
  char target[64];
  const ssize_t length = ::readlinkat(folder, name, target, sizeof target);
  if (length <= 0) return std::nullopt;
  return socketInode(std::string_view(target, static_cast<std::size_t>(length)));
}

// The sockets among the open files of a process, by ascending descriptor. The folder is listed
// straight into listing, which is reused from process to process.
void openSockets(const std::string& folder, std::vector<char>& listing,
                 std::vector<std::pair<int, std::uint64_t>>& sockets) {
  sockets.clear();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (ssize_t count; (count = ::getdents64(fd, listing.data(), listing.size())) > 0;) {
    for (ssize_t at = 0; at < count;) {
      const auto* entry = reinterpret_cast<const dirent64*>(listing.data() + at);
      at += entry->d_reclen;
      if (const std::optional<int> number = readNumber<int>(entry->d_name))
        if (auto inode = linkedSocket(fd, entry->d_name)) sockets.emplace_back(*number, *inode);
    }
  }
  ::close(fd);
  std::sort(sockets.begin(), sockets.end());
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint16_t>> listeningSocket(std::string_view line) {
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

std::map<std::int32_t, std::vector<std::uint16_t>> listeningPorts(const std::vector<std::int32_t>& pids,
                                                                 const std::string& root) {
  std::map<std::int32_t, std::vector<std::uint16_t>> ports;
  if (pids.empty()) return ports;
  std::unordered_map<std::uint64_t, std::uint16_t> sockets;
  addListening(root + "/net/tcp", sockets);
  addListening(root + "/net/tcp6", sockets);
  if (sockets.empty()) return ports;
  std::vector<char> listing(32 * 1024);
  std::vector<std::pair<int, std::uint64_t>> open;
  for (std::int32_t pid : pids) {
    if (pid <= 0 || ports.contains(pid)) continue;
    openSockets(root + "/" + decimal(pid) + "/fd", listing, open);
    std::vector<std::uint16_t> found;
    for (const auto& [fd, inode] : open)
      if (auto socket = sockets.find(inode); socket != sockets.end()) found.push_back(socket->second);
    if (!found.empty()) ports.emplace(pid, std::move(found));
  }
  return ports;
}

}  // namespace platform
