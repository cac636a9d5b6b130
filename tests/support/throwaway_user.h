#pragma once
// A user made for one end-to-end test, with its own home in a fresh temporary folder, so that the
// program under test, run as that user, sees only the processes and files the test made. Needs
// root (useradd). When the value goes, every process of that user is killed, the user is deleted
// and its folders are removed.
#include "support/temp_folder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class ThrowawayUser {
 public:
  ThrowawayUser();
  ~ThrowawayUser();
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  // Why the user could not be made; empty when it was.
  const std::string& failure() const { return m_failure; }
  uid_t uid() const { return m_uid; }
  gid_t gid() const { return m_gid; }
  const std::string& name() const { return m_name; }
  // <folder>/home, owned by the user.
  const std::string& home() const { return m_home; }
  // Owned by root, searchable by everyone: a place for programs the user runs.
  const std::string& folder() const { return m_folder.path(); }

  // A copy of program in folder(), named name, that the user may run; its path.
  std::string install(const std::string& program, const std::string& name) const;
  // Hands path and everything below it to the user; links themselves, never what they point to.
  void own(const std::string& path) const;
  // Where XDG_RUNTIME_DIR points for what runs as the user: private to the user, gone with it.
  std::string runtimeFolder() const { return m_folder / "runtime"; }
  // What work returns, run in a child process that has become the user; absent when the child
  // could not become the user or did not end cleanly.
  std::optional<std::string> call(const std::function<std::string()>& work) const;
  // Makes the user's scratch root /tmp/claude-<uid> (mode 0700, the user's); removed at the end.
  // Absent on success, else why not (a folder of that name already exists).
  std::optional<std::string> makeScratchRoot();
  std::string scratchRoot() const { return "/tmp/claude-" + std::to_string(m_uid); }

  // The whole environment of what runs as the user: HOME, PATH, XDG_RUNTIME_DIR and the
  // sanitizers' options (unless extra sets them), extra.
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

  struct Finished {
    int status = -1;     // exit status; -1 when it did not exit by itself in time
    std::string output;  // standard output
    std::string errors;  // standard error
  };
  // Runs arguments (arguments[0] an absolute path) as the user in the home folder and waits, at
  // most limit, after which it is killed.
  Finished run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {},
               std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

 private:
  void killAll() const;

  TempFolder m_folder;
  std::string m_home;
  std::string m_name;
  std::string m_failure;
  uid_t m_uid = 0;
  gid_t m_gid = 0;
  bool m_made = false;
  bool m_madeScratchRoot = false;
};

// A program running in the background as a throwaway user, reaped by a thread of its own the
// moment it ends, so an ended process never lingers as a zombie that still answers signal 0.
class UserProcess {
 public:
  struct Options {
    std::vector<std::string> environment;  // added to the user's
    std::string folder;                    // working folder; empty: the home folder
    bool ignoresTerm = false;              // starts with SIGTERM ignored
    std::string errors = {};               // a file that takes its standard error; empty: none
  };
  // Returns once the program runs (its exec is done); pid() is -1 when it could not start.
  UserProcess(const ThrowawayUser& user, std::vector<std::string> arguments, const Options& options);
  ~UserProcess();  // SIGKILL when still running, then reaped
  UserProcess(const UserProcess&) = delete;
  UserProcess& operator=(const UserProcess&) = delete;

  pid_t pid() const { return m_pid; }
  bool waitForEnd(std::chrono::milliseconds timeout);
  bool running();
  // The signal that ended it; absent while it runs or when it exited by itself.
  std::optional<int> endSignal();
  // Sends it the signal while it is not yet reaped, so the pid is still its own.
  void signal(int number);
  // Its exit status; absent while it runs or when a signal ended it.
  std::optional<int> exitStatus();
  // SIGKILL, then waits until it is reaped.
  void end();

 private:
  pid_t m_pid = -1;
  std::mutex m_mutex;
  std::condition_variable m_ended;
  std::optional<int> m_status;
  std::thread m_reaper;
};

// The kernel's start time of pid in clock ticks since boot (field 22 of /proc/PID/stat).
std::string startTicks(pid_t pid);
