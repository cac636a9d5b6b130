#pragma once
// Listening TCP sockets (IPv4 and IPv6) of given processes: the sockets in /proc/net/tcp and tcp6
// that listen, matched to the socket links among the processes' open files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The inode and port of a line of /proc/net/tcp or tcp6 when its socket listens.
std::optional<std::pair<std::uint64_t, std::uint16_t>> listeningSocket(std::string_view line);
// The socket inode of an open file's link text ("socket:[12345]").
std::optional<std::uint64_t> socketInode(std::string_view link);

// The ports each of pids listens on, in the order of its descriptors (a port once per socket);
// a process without any, or gone, is left out. root is /proc except in tests.
std::map<std::int32_t, std::vector<std::uint16_t>> listeningPorts(const std::vector<std::int32_t>& pids,
                                                                 const std::string& root = "/proc");

}  // namespace platform
