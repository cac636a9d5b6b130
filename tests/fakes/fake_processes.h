#pragma once
// A fake process table for the scan: a table of processes becomes the listings that ps and lsof
// would print for it, and the /proc readers answer from the same rows, so each case is one row.
#include "discovery/scanner.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct FakeProcess {
  std::int32_t pid = 0;
  std::int32_t ppid = 1;
  std::int32_t pgid = 0;                   // 0: its own group (pgid = pid)
  std::string name;                        // the comm column
  std::string command;                     // empty: the name
  std::optional<std::string> environment;  // absent: hidden from ps
  std::string elapsed = "01:00";
  bool mine = true;                        // the user's process
  std::string output;                      // target of fd 1
  std::string errors;                      // target of fd 2
  std::string cwd;
  std::uint64_t footprint = 0;
  std::vector<std::string> listens;        // lsof name lines without the "n", e.g. "*:5173"
  std::string lstart = "Mon Mar  4 09:05:01 2024";
  std::optional<std::uint64_t> ticks;
  bool defunct = false;  // ended, not reaped by its parent
  bool late = false;     // started after the process table was listed: only in the later listings
  std::string listedName;  // the comm column when the table was listed, before an exec; empty: the name

  FakeProcess(std::int32_t pid, std::string name) : pid(pid), name(std::move(name)) {}

  // Setters for one-line rows: FakeProcess(210, "node").parent(200).env("CLAUDECODE=1").
  FakeProcess& parent(std::int32_t value) { ppid = value; return *this; }
  FakeProcess& group(std::int32_t value) { pgid = value; return *this; }
  FakeProcess& runs(std::string value) { command = std::move(value); return *this; }
  FakeProcess& env(std::string value) { environment = std::move(value); return *this; }
  FakeProcess& age(std::string value) { elapsed = std::move(value); return *this; }
  FakeProcess& other() { mine = false; return *this; }
  FakeProcess& writes(std::string out, std::string err = {}) {
    output = std::move(out);
    errors = std::move(err);
    return *this;
  }
  FakeProcess& in(std::string value) { cwd = std::move(value); return *this; }
  FakeProcess& uses(std::uint64_t bytes) { footprint = bytes; return *this; }
  FakeProcess& listen(std::string name) { listens.push_back(std::move(name)); return *this; }
  FakeProcess& zombie() { defunct = true; return *this; }
  FakeProcess& startsDuringScan() { late = true; return *this; }
  // Listed in the process table between its fork and its exec, under its parent's name.
  FakeProcess& execsDuringScan(std::string before) { listedName = std::move(before); return *this; }
  FakeProcess& started(std::string value, std::optional<std::uint64_t> clockTicks = {}) {
    lstart = std::move(value);
    ticks = clockTicks;
    return *this;
  }
};

class FakeProcesses {
 public:
  std::vector<FakeProcess> processes;
  std::int32_t ownPid = 100;
  std::uint32_t userId = 501;
  std::string home;
  std::map<std::int32_t, Scanner::WatchedGroup> watched;  // by process group
  std::vector<std::string> failing;  // first arguments of ps runs that print nothing ("-A", ...)

  // What the scan did.
  std::vector<std::vector<std::string>> runs;  // program, then arguments
  int settles = 0;
  int watches = 0;
  std::map<std::int32_t, std::string> lastWatch;
  std::size_t lastSettleGroups = 0;

  // The listings as procps and lsof print them.
  std::string processTable() const;                                // -A -o pid=,ppid=,pgid=,comm=
  std::string userProcesses() const;                               // ww -U uid -o pid=,etime=,command=
  std::string environments() const;                                // eww -U uid -o pid=,ppid=,etime=,command=
  std::string startTimes(const std::string& pids) const;          // -p pids -o pid=,lstart=
  std::string listeners(const std::string& pids) const;           // lsof -Fpn of the listening ports

  Scanner::Services services();

 private:
  const FakeProcess* find(std::int32_t pid) const;
  std::string respond(const std::string& program, const std::vector<std::string>& arguments);
};
