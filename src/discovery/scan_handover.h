#pragma once
// A scan and the open-session listing right after it, sharing one walk of the process table: the
// scan leaves the claude processes of its table here, and the listing that follows on the same
// thread takes them. A listing with no scan before it on its thread reads a table of its own.
#include "discovery/scanner.h"

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ScanHandover {
 public:
  explicit ScanHandover(const Scanner::Services& services) : m_services(services) {}

  std::vector<Proc> scan();
  std::vector<RunningSession> sessions(const std::vector<Proc>& procs);

 private:
  const Scanner::Services& m_services;
  std::mutex m_lock;
  std::optional<Scanner::Claudes> m_claudes;
  std::thread::id m_thread;
};
