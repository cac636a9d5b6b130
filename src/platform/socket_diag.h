#pragma once
// The kernel's listening TCP sockets over a sock_diag netlink socket: one small dump per address
// family, where reading /proc/net/tcp makes the kernel walk every connection of the machine.
#include "platform/listening_ports.h"

#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// What one datagram of a sock_diag dump of TCP sockets says: more to come, the dump's end, or an
// error (also a dump the kernel marks as interrupted). Its listening sockets go to sockets.
enum class DumpStep { more, done, failed };
DumpStep addDumpedSockets(std::string_view datagram, std::vector<SocketPort>& sockets);

// The listening TCP sockets of IPv4 and IPv6; absent when the kernel refuses the dump or it breaks
// off, where the caller reads the files instead. A shortage of descriptors or memory is a failure.
std::optional<ListeningSockets> dumpListeningSockets();

}  // namespace platform
