#pragma once
// A FUSE file system that stops answering: it answers what it takes to mount it and to step into
// its root, and once told to stop, every later access to it waits until the value goes. The mount
// lives in a mount namespace of the calling thread alone (and of what that thread starts
// afterwards), so no other program on the machine ever meets it. Needs root and /dev/fuse;
// failure() says why it could not be made.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class StuckMount {
 public:
  // Mounts on folder, an empty folder.
  explicit StuckMount(const std::string& folder);
  // Aborts the connection (every waiting access fails), unmounts lazily and returns the calling
  // thread to the mount namespace it had.
  ~StuckMount();
  StuckMount(const StuckMount&) = delete;
  StuckMount& operator=(const StuckMount&) = delete;

  // Why it could not be mounted; empty when it was.
  const std::string& failure() const { return m_failure; }
  // From now on requests stay unread: what waits for one can still be killed (SIGKILL).
  void stopReading();
  // From now on requests are taken and never answered, as by a daemon that hangs: what waits for
  // one cannot even be killed until the value goes, or until giveUpAfter, when the connection is
  // aborted as a forced unmount does, so that a test whose program hangs fails instead of hanging.
  void stopAnswering(std::chrono::milliseconds giveUpAfter = std::chrono::hours(1));

 private:
  enum class Mode { answering, holding, stopped };
  void serve();
  void stopServing();

  std::string m_folder;
  std::string m_failure;
  int m_device = -1;
  int m_namespace = -1;  // the thread's own mount namespace, to return to
  std::string m_workingFolder;
  bool m_mounted = false;
  std::atomic<Mode> m_mode{Mode::answering};
  std::atomic<bool> m_initialised{false};
  std::atomic<std::chrono::steady_clock::time_point> m_giveUpAt{std::chrono::steady_clock::time_point::max()};
  std::thread m_server;
};
