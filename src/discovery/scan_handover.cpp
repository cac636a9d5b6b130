/*
 * Runs a scan and keeps the claude processes it found, tagged with the scanning thread, for the
 * next listing on that thread.
 */
#include "discovery/scan_handover.h"

std::vector<Proc> ScanHandover::scan() {
  Scanner::Claudes claudes;
  std::vector<Proc> procs = Scanner::scan(m_services, &claudes);
  std::lock_guard guard(m_lock);
  m_claudes = std::move(claudes);
  m_thread = std::this_thread::get_id();
  return procs;
}

std::vector<RunningSession> ScanHandover::sessions(const std::vector<Proc>& procs) {
  std::optional<Scanner::Claudes> claudes;
  {
    std::lock_guard guard(m_lock);
    // swap empties the store, so only the first listing after a scan reuses it.
    if (m_thread == std::this_thread::get_id()) claudes.swap(m_claudes);
  }
  return claudes ? Scanner::sessions(procs, *claudes, m_services) : Scanner::sessions(procs, m_services);
}
