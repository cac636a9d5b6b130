#pragma once
// A fleet of `sleep` processes for the benchmarks, half of them marked as a closed session's
// leftovers, so a scan records, measures and lists ports for them. Each is started through a
// parent that exits at once, so that it is not our own child (the scan leaves out its own
// children). Killed when the fleet goes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class Fleet {
 public:
  explicit Fleet(int count) {
    std::string session = "CLAUDE_CODE_SESSION_ID=bench000-0000-4000-8000-000000000000";
    for (int i = 0; i < count; ++i) {
      std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=dumb"};
      if (i % 2 == 0) environment.insert(environment.end(), {"CLAUDECODE=1", session});
      if (pid_t pid = startDetached(environment); pid > 0) m_pids.push_back(pid);
    }
  }
  ~Fleet() {
    for (pid_t pid : m_pids) kill(pid, SIGKILL);
  }
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;
  std::size_t size() const { return m_pids.size(); }

 private:
  static pid_t startDetached(std::vector<std::string> environment) {
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "/bin/sleep";
    char seconds[] = "3600";
    char* argv[] = {program, seconds, nullptr};
    int report[2];
    if (pipe(report) != 0) return -1;
    pid_t middle = fork();
    if (middle == 0) {
      pid_t sleeper = 0;
      if (posix_spawn(&sleeper, program, nullptr, nullptr, argv, envp.data()) != 0) sleeper = -1;
      ssize_t written = write(report[1], &sleeper, sizeof sleeper);
      _exit(written == sizeof sleeper ? 0 : 1);
    }
    close(report[1]);
    pid_t sleeper = -1;
    if (middle < 0 || read(report[0], &sleeper, sizeof sleeper) != sizeof sleeper) sleeper = -1;
    close(report[0]);
    if (middle > 0) waitpid(middle, nullptr, 0);
    return sleeper;
  }
  std::vector<pid_t> m_pids;
};
