#include "support/stuck_mount.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

void reply(int device, std::uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0) {
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(sizeof header + size);
  header.error = -error;
  header.unique = unique;
  std::vector<char> message(sizeof header + size);
  std::memcpy(message.data(), &header, sizeof header);
  if (size > 0) std::memcpy(message.data() + sizeof header, body, size);
  [[maybe_unused]] ssize_t written = ::write(device, message.data(), message.size());
}

void answerInit(int device, const fuse_in_header& header, const char* body) {
  fuse_init_in in{};
  std::memcpy(&in, body, std::min<std::size_t>(sizeof in, header.len - sizeof header));
  fuse_init_out out{};
  out.major = FUSE_KERNEL_VERSION;
  out.minor = std::min<std::uint32_t>(in.minor, FUSE_KERNEL_MINOR_VERSION);
  out.max_readahead = in.max_readahead;
  out.max_background = 16;
  out.congestion_threshold = 12;
  out.max_write = 64 * 1024;
  out.time_gran = 1;
  reply(device, header.unique, 0, &out, sizeof out);
}

void answerRootAttributes(int device, const fuse_in_header& header) {
  fuse_attr_out out{};
  out.attr.ino = FUSE_ROOT_ID;
  out.attr.mode = S_IFDIR | 0755;
  out.attr.nlink = 2;
  out.attr.blksize = 4096;
  reply(device, header.unique, 0, &out, sizeof out);
}

// Answers one request; returns its opcode.
std::uint32_t answer(int device, const char* message) {
  fuse_in_header header{};
  std::memcpy(&header, message, sizeof header);
  const char* body = message + sizeof header;
  switch (header.opcode) {
    case FUSE_INIT: answerInit(device, header, body); break;
    case FUSE_GETATTR:
      if (header.nodeid == FUSE_ROOT_ID) answerRootAttributes(device, header);
      else reply(device, header.unique, ENOENT);
      break;
    case FUSE_LOOKUP: reply(device, header.unique, ENOENT); break;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT: break;  // these take no answer
    default: reply(device, header.unique, ENOSYS);  // ACCESS among them: the kernel then allows
  }
  return header.opcode;
}

}  // namespace

StuckMount::StuckMount(const std::string& folder) : m_folder(folder) {
  if (::geteuid() != 0) {
    m_failure = "needs root to mount";
    return;
  }
  m_device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (m_device < 0) {
    m_failure = failed("/dev/fuse");
    return;
  }
  std::error_code error;
  m_workingFolder = std::filesystem::current_path(error).string();
  m_namespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  if (m_namespace < 0 || ::unshare(CLONE_NEWNS) != 0) {
    m_failure = failed("a mount namespace of our own");
    return;
  }
  // Private all the way down, so that the mount never spreads back to the machine's namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    m_failure = failed("private mounts");
    return;
  }
  const std::string options =
      "fd=" + std::to_string(m_device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
  if (::mount("tavlin-stuck", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_failure = failed("mount fuse on " + folder);
    return;
  }
  m_mounted = true;
  m_server = std::thread([this] { serve(); });
  // Until INIT is answered every access waits in a way that SIGKILL ends; the mount is not ready.
  for (int i = 0; i < 500 && !m_initialised; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!m_initialised) m_failure = "the kernel sent no INIT";
}

StuckMount::~StuckMount() {
  stopServing();
  if (m_device >= 0) ::close(m_device);  // aborts the connection: every waiting access fails
  if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  if (m_namespace >= 0) {
    // Entering a namespace moves the thread to its root folder; it goes back where it was.
    ::setns(m_namespace, CLONE_NEWNS);
    ::close(m_namespace);
    std::error_code ignored;
    if (!m_workingFolder.empty()) std::filesystem::current_path(m_workingFolder, ignored);
  }
}

void StuckMount::stopReading() { stopServing(); }

void StuckMount::stopAnswering(std::chrono::milliseconds giveUpAfter) {
  m_giveUpAt = std::chrono::steady_clock::now() + giveUpAfter;
  m_mode = Mode::holding;
}

void StuckMount::stopServing() {
  m_mode = Mode::stopped;
  if (m_server.joinable()) m_server.join();
}

void StuckMount::serve() {
  // Large enough for any request the kernel may send with the write size agreed in INIT.
  std::vector<char> buffer(256 * 1024);
  while (m_mode != Mode::stopped) {
    // This thread shares the mount namespace of the one that mounted; the unmount itself fails
    // while the mount is in use, but the connection is aborted first.
    if (m_mode == Mode::holding && std::chrono::steady_clock::now() >= m_giveUpAt.load())
      ::umount2(m_folder.c_str(), MNT_FORCE);
    pollfd ready{m_device, POLLIN, 0};
    if (::poll(&ready, 1, 20) <= 0 || m_mode == Mode::stopped) continue;
    const ssize_t got = ::read(m_device, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
    if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted or aborted
    if (m_mode != Mode::answering) continue;
    if (answer(m_device, buffer.data()) == FUSE_INIT) m_initialised = true;
  }
}
