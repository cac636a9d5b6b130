#pragma once
// Listening TCP sockets (IPv4 and IPv6) and the processes that hold them: the kernel's table of
// listening sockets, asked over a sock_diag netlink socket (else read from /proc/net/tcp and tcp6),
// matched to the socket links among a process's open files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using SocketPort = std::pair<std::uint64_t, std::uint16_t>;  // a socket's inode and its port

// Every listening TCP socket of our network namespace.
struct ListeningSockets {
  std::vector<SocketPort> byInode;  // ascending inode, each inode once
  // Why they could not be read (no descriptor or memory left); none are known then.
  std::optional<std::string> failure;

  std::optional<std::uint16_t> port(std::uint64_t inode) const;
  bool operator==(const ListeningSockets&) const = default;
};

// From the kernel over netlink, else from the files below root; the files alone when root is not
// /proc (a made-up folder in tests).
ListeningSockets listeningSockets(const std::string& root = "/proc");
// From root/net/tcp and tcp6 only.
ListeningSockets listeningSocketsFromFiles(const std::string& root = "/proc");

// The inode and port of a line of /proc/net/tcp or tcp6 when its socket listens.
std::optional<SocketPort> listeningSocket(std::string_view line);
// The socket inode of an open file's link text ("socket:[12345]").
std::optional<std::uint64_t> socketInode(std::string_view link);

// The socket inodes among the open files of pid, by ascending descriptor (a socket once per
// descriptor that holds it); empty when it has none or is gone. root is /proc except in tests.
std::vector<std::uint64_t> socketInodes(std::int32_t pid, const std::string& root = "/proc");

// The ports each of pids listens on, in the order of its descriptors (a port once per socket);
// a process without any, or gone, is left out.
std::map<std::int32_t, std::vector<std::uint16_t>> listeningPorts(const std::vector<std::int32_t>& pids,
                                                                 const std::string& root = "/proc");

}  // namespace platform
