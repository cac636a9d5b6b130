#pragma once
// What the copies of an end-to-end test program, run as the throwaway user, do to be seen by the
// scan: listen on a loopback port, say they are ready, and wait to be killed.
#include <cstdint>
#include <optional>
#include <string>

// Listens on a free loopback port (IPv6 when `six`) until the process ends; the port, or nothing
// when the socket could not be opened.
std::optional<std::uint16_t> listenOnLoopback(bool six);
// Writes `text` to `path` whole (through a rename, so the test never reads half of it), then
// waits to be killed.
[[noreturn]] void announceAndWait(const std::string& path, const std::string& text);
