#include "fakes/fake_processes.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

std::string commandOf(const FakeProcess& process) {
  if (process.defunct) return "[" + process.name + "] <defunct>";  // ps shows no arguments then
  return process.command.empty() ? process.name : process.command;
}

std::string padded(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

std::set<std::int32_t> pidList(const std::string& text) {
  std::set<std::int32_t> pids;
  std::stringstream stream(text);
  for (std::string item; std::getline(stream, item, ',');) pids.insert(std::stoi(item));
  return pids;
}

}  // namespace

const FakeProcess* FakeProcesses::find(std::int32_t pid) const {
  for (const FakeProcess& process : processes)
    if (process.pid == pid) return &process;
  return nullptr;
}

std::string FakeProcesses::processTable() const {
  std::string text;
  for (const FakeProcess& p : processes)
    if (!p.late)
      text += padded(p.pid, 7) + " " + padded(p.ppid, 7) + " " + padded(p.pgid ? p.pgid : p.pid, 7) + " " +
              (p.listedName.empty() ? p.name : p.listedName) + "\n";
  return text;
}

std::string FakeProcesses::userProcesses() const {
  std::string text;
  for (const FakeProcess& p : processes)
    if (p.mine) text += padded(p.pid, 7) + " " + std::string(11 - std::min<std::size_t>(11, p.elapsed.size()), ' ') +
                        p.elapsed + " " + commandOf(p) + "\n";
  return text;
}

std::string FakeProcesses::environments() const {
  std::string text;
  for (const FakeProcess& p : processes) {
    if (!p.mine) continue;
    text += padded(p.pid, 7) + " " + padded(p.ppid, 7) + " " + padded(0, 10) + " " + commandOf(p);
    if (p.environment && !p.defunct) text += " " + *p.environment;
    text += "\n";
  }
  return text;
}

std::string FakeProcesses::startTimes(const std::string& pids) const {
  std::string text;
  for (std::int32_t pid : pidList(pids))
    if (const FakeProcess* p = find(pid)) text += padded(pid, 7) + " " + p->lstart + "\n";
  return text;
}

std::string FakeProcesses::listeners(const std::string& pids) const {
  std::string text;
  for (std::int32_t pid : pidList(pids)) {
    const FakeProcess* p = find(pid);
    if (!p || p->listens.empty()) continue;
    text += "p" + std::to_string(pid) + "\n";
    for (const std::string& name : p->listens) text += "n" + name + "\n";
  }
  return text;
}

std::string FakeProcesses::respond(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> run{program};
  run.insert(run.end(), arguments.begin(), arguments.end());
  runs.push_back(run);
  if (arguments.empty()) return "";
  if (std::find(failing.begin(), failing.end(), arguments[0]) != failing.end()) return "";
  if (program == "/fake/lsof") return listeners(arguments.size() > 5 ? arguments[5] : "");
  if (program != "/bin/ps") return "";
  if (arguments[0] == "-A") return processTable();
  if (arguments[0] == "ww") return userProcesses();
  if (arguments[0] == "eww") return environments();
  if (arguments[0] == "-p" && arguments.size() > 1) return startTimes(arguments[1]);
  return "";
}

Scanner::Services FakeProcesses::services() {
  Scanner::Services s;
  s.run = [this](const std::string& program, const std::vector<std::string>& arguments,
                 const Shell::Environment&) { return respond(program, arguments); };
  s.fdPath = [this](std::int32_t pid, int fd) {
    const FakeProcess* p = find(pid);
    return !p ? std::string() : fd == 1 ? p->output : fd == 2 ? p->errors : std::string();
  };
  s.workingFolder = [this](std::int32_t pid) {
    const FakeProcess* p = find(pid);
    return p ? p->cwd : std::string();
  };
  s.footprint = [this](std::int32_t pid) {
    const FakeProcess* p = find(pid);
    return p ? p->footprint : 0;
  };
  s.startTicks = [this](std::int32_t pid) {
    const FakeProcess* p = find(pid);
    return p ? p->ticks : std::nullopt;
  };
  s.state = [this](std::int32_t pid) -> std::optional<platform::ProcessState> {
    const FakeProcess* p = find(pid);
    if (!p) return std::nullopt;
    return platform::ProcessState{p->name, p->defunct ? 'Z' : 'S'};
  };
  s.worktree = [](const std::string& folder) -> std::optional<Worktree> {
    constexpr std::string_view kMark = "/.claude/worktrees/";
    std::size_t at = folder.find(kMark);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = folder.find('/', at + kMark.size());
    Worktree worktree;
    worktree.root = folder.substr(0, end);
    worktree.name = folder.substr(at + kMark.size(), end == std::string::npos ? end : end - at - kMark.size());
    return worktree;
  };
  s.lookup = [](const std::string&) { return SessionInfo::Info{}; };
  s.settle = [this](const auto& groups, const auto&) {
    ++settles;
    lastSettleGroups = groups.size();
  };
  s.watch = [this](const auto& sessions) {
    ++watches;
    lastWatch = sessions;
  };
  s.command = [this](std::int32_t group) -> std::optional<Scanner::WatchedGroup> {
    auto it = watched.find(group);
    if (it == watched.end()) return std::nullopt;
    return it->second;
  };
  s.ownPid = ownPid;
  s.userId = userId;
  s.home = home;
  s.lsof = "/fake/lsof";
  return s;
}
