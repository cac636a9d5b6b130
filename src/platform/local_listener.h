#pragma once
// A listening Unix-domain stream socket at a path, reachable by its user alone. Accepting never
// closes it: a failed accept is reported and the caller decides when to try again, so a flood of
// connections or a moment without free descriptors never ends the listening.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class LocalListener {
 public:
  // Listens at path (mode 0600), taking the place of whatever socket is there; the caller holds
  // the lock that says the place is its own.
  explicit LocalListener(std::string path);
  // Stops listening and removes the socket, unless another socket has taken its place since.
  ~LocalListener();
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;

  // Why it does not listen; absent when it does.
  const std::optional<std::string>& failure() const { return m_failure; }
  // The listening descriptor, to watch for waiting connections; -1 when it does not listen.
  int descriptor() const { return m_fd; }

  struct Accepted {
    enum class Kind {
      connection,  // fd is the new connection (non-blocking, close-on-exec), the caller's to close
      none,        // nothing waits
      retryLater,  // out of descriptors or memory: the connection waits until some are free
      skipped,     // that one connection failed on its way in; others may wait behind it
      broken,      // the listening socket itself failed: listen again
    };
    Kind kind = Kind::none;
    int fd = -1;
  };
  Accepted accept();

 private:
  std::string m_path;
  int m_fd = -1;
  std::uint64_t m_inode = 0;  // of the socket file it made, to remove no other
  std::optional<std::string> m_failure;
};

// Closes a descriptor that LocalListener::accept handed out and nobody took.
void closeDescriptor(int fd);

}  // namespace platform
