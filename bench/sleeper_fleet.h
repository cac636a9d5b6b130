#pragma once
// A fleet of processes of one user for the benchmarks, as a busy machine runs them: one in six is
// a leftover of a closed Claude Code session (marked environment, ten to a session, the session's
// claude gone), five of those listen on a loopback port, the rest are plain sleepers. Each runs in
// a session of its own, started through a parent that exits at once, with an environment of a
// desktop session's size. When the fleet goes it kills exactly the processes it started: a pid
// whose start time changed belongs to another process by then and is left alone.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/throwaway_user.h"

struct FleetUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};

// Listens on a free loopback port and waits to be killed: the fleet's listeners run this.
[[noreturn]] inline void listenForever() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) ::listen(fd, 1);
  for (;;) ::pause();
}

class Fleet {
 public:
  static constexpr int kLeftoverShare = 6;  // one in six
  static constexpr int kPerSession = 10;
  static constexpr int kListeners = 5;

  // listener: a program that runs listenForever() when given "--listen", runnable by the user.
  Fleet(FleetUser user, std::string listener) : m_user(std::move(user)), m_listener(std::move(listener)) {}
  ~Fleet() {
    for (const Started& started : m_started)
      if (startTicks(started.pid) == started.ticks) ::kill(started.pid, SIGKILL);
  }
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;

  // Starts processes until the fleet has count of them; false when one would not start.
  bool grow(int count) {
    while (static_cast<int>(m_started.size()) < count) {
      const int index = static_cast<int>(m_started.size());
      const bool leftover = index % kLeftoverShare == 0;
      const bool listens = leftover && m_leftovers < kListeners;
      pid_t pid = -1;
      for (int attempt = 0; attempt < 20 && pid <= 0; ++attempt) {
        if (attempt > 0) ::usleep(100000);  // a busy machine may be short of processes for a moment
        pid = startDetached(listens ? std::vector<std::string>{m_listener, "--listen"}
                                    : std::vector<std::string>{"/bin/sleep", "36000"},
                            environment(leftover));
      }
      if (pid <= 0) return false;
      m_started.push_back({pid, startTicks(pid)});
      m_leftovers += leftover;
    }
    return true;
  }
  int size() const { return static_cast<int>(m_started.size()); }
  int leftovers() const { return m_leftovers; }

 private:
  struct Started {
    pid_t pid;
    std::string ticks;
  };

  std::vector<std::string> environment(bool leftover) const {
    std::vector<std::string> entries = {
        "HOME=" + m_user.home, "PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "SHELL=/bin/bash",
        "TERM=xterm-256color", "DISPLAY=:0", "XDG_RUNTIME_DIR=/run/user/1000", "XDG_SESSION_TYPE=x11",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", "EDITOR=vim",
        "LS_COLORS=" + std::string(1400, 'x')};
    if (leftover) {
      char session[40];
      std::snprintf(session, sizeof session, "be%06x-0000-4000-8000-000000000000",
                    static_cast<unsigned>(m_leftovers / kPerSession));
      entries.insert(entries.end(), {"CLAUDECODE=1", std::string("CLAUDE_CODE_SESSION_ID=") + session,
                                     "CLAUDE_PID=1", "CLAUDE_CODE_ENTRYPOINT=cli"});
    }
    return entries;
  }

  // Forks a parent that becomes the user and starts the program in a session of its own, then
  // exits; returns the program's pid, -1 when it could not start.
  pid_t startDetached(std::vector<std::string> arguments, std::vector<std::string> environment) const {
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t middle = ::fork();
    if (middle == 0) {
      pid_t started = -1;
      posix_spawnattr_t attributes;
      ::posix_spawnattr_init(&attributes);
      ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
      if (::setgroups(0, nullptr) != 0 || ::setgid(m_user.gid) != 0 || ::setuid(m_user.uid) != 0 ||
          ::chdir(m_user.home.c_str()) != 0 ||
          ::posix_spawn(&started, argv[0], nullptr, &attributes, argv.data(), envp.data()) != 0)
        started = -1;
      const ssize_t written = ::write(report[1], &started, sizeof started);
      ::_exit(written == sizeof started ? 0 : 1);
    }
    ::close(report[1]);
    pid_t started = -1;
    if (middle < 0 || ::read(report[0], &started, sizeof started) != sizeof started) started = -1;
    ::close(report[0]);
    if (middle > 0) ::waitpid(middle, nullptr, 0);
    return started;
  }

  FleetUser m_user;
  std::string m_listener;
  std::vector<Started> m_started;
  int m_leftovers = 0;
};
