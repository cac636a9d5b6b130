#include "gui/single_copy.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "controls/qt_text.h"
#include "platform/defaults.h"
#include "platform/display_probe.h"
#include "platform/instance_lock.h"
#include "platform/local_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepMs = 500;        // one try to reach the running copy
constexpr int kAnswerMs = 5000;     // for its answer, once it has the request
constexpr std::chrono::milliseconds kRetry{100};
// Room for a display named by a long Wayland socket path.
constexpr qint64 kLineLimit = 512;
constexpr std::size_t kSocketPathLimit = 107;  // sockaddr_un's path, its final NUL left out
// Before accepting again when descriptors ran out, and before listening again after a failure.
constexpr std::chrono::milliseconds kAcceptPause{100};
constexpr std::chrono::milliseconds kListenPause{1000};
const QByteArray kAnswered("ok\n");
const QByteArray kElsewhere("elsewhere ");

// FNV-1a, 64 bits: the same name from every build of the program.
std::string folderName(const std::string& folder) {
  std::string normal = std::filesystem::path(folder).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : normal) hash = (hash ^ c) * 1099511628211ull;
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, hash, 16).ptr;
  return std::string(text, end);
}

const char* verbOf(CopyRequest request) {
  return request == CopyRequest::showTour ? "welcome" : "open";
}

bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}

// The running copy's answer: taken, or the display it shows on instead.
struct Answer {
  bool taken = false;
  std::optional<std::string> elsewhere;
};

// What the copy at `socket` answered; absent when it did not (yet).
std::optional<Answer> handOver(const std::string& socket, const CopyAsk& ask) {
  QLocalSocket connection;
  connection.connectToServer(toQString(socket));
  if (!connection.waitForConnected(kStepMs)) return std::nullopt;
  connection.write(requestLine(ask));
  if (!connection.waitForBytesWritten(kStepMs)) return std::nullopt;
  while (!connection.canReadLine())
    if (!connection.waitForReadyRead(kAnswerMs)) return std::nullopt;
  const QByteArray line = connection.readLine(kLineLimit);
  if (line == kAnswered) return Answer{true, std::nullopt};
  if (line.startsWith(kElsewhere) && line.endsWith('\n'))
    return Answer{false, line.sliced(kElsewhere.size(), line.size() - kElsewhere.size() - 1).toStdString()};
  return std::nullopt;
}

}  // namespace

std::optional<CopyRequest> handOverRequest(const Launch& launch) {
  if (launch.mode != Launch::Mode::application) return std::nullopt;
  return launch.welcome ? CopyRequest::showTour : CopyRequest::openPanel;
}

QByteArray requestLine(const CopyAsk& ask) {
  return QByteArray(verbOf(ask.request)) + ' ' + QByteArray::fromStdString(ask.display) + '\n';
}

std::optional<CopyAsk> requestOf(const QByteArray& line) {
  if (!line.endsWith('\n')) return std::nullopt;
  const qsizetype space = line.indexOf(' ');
  if (space < 0) return std::nullopt;
  const std::string display = line.sliced(space + 1, line.size() - space - 2).toStdString();
  if (display.empty() || !printable(display)) return std::nullopt;
  for (const CopyRequest request : {CopyRequest::openPanel, CopyRequest::showTour})
    if (line.first(space) == verbOf(request)) return CopyAsk{request, display};
  return std::nullopt;
}

std::string displayName(const std::string& platformName, const std::string& xDisplay, const std::string& waylandSocket) {
  std::string name = platformName;
  if (platformName == "xcb") {
    // ":0", "unix:0.1" and ":0.0" are one server.
    if (const std::optional<platform::XDisplay> server = platform::parseXDisplay(xDisplay))
      name = "x11 " + server->host + ":" + std::to_string(server->number);
  } else if (platformName.starts_with("wayland") && !waylandSocket.empty()) {
    name = "wayland " + waylandSocket;
  }
  return !name.empty() && printable(name) ? name : "?";
}

std::optional<CopyPlace> copyPlace(const std::string& runtimeFolder, const std::string& settingsFolder) {
  if (runtimeFolder.empty() || settingsFolder.empty()) return std::nullopt;
  const std::string stem = runtimeFolder + "/tavlin-" + folderName(settingsFolder);
  CopyPlace place{stem + ".lock", stem + ".socket"};
  if (place.socket.size() > kSocketPathLimit) return std::nullopt;
  return place;
}

std::optional<CopyPlace> standardCopyPlace() {
  const std::string& settings = platform::Defaults::standard().path();
  if (settings.empty()) return std::nullopt;
  return copyPlace(platform::runtimeFolder(), std::filesystem::path(settings).parent_path().string());
}

SingleCopy::SingleCopy(std::optional<CopyPlace> place, std::string display, CopyGuard guard, QObject* parent)
    : QObject(parent), m_place(std::move(place)), m_display(std::move(display)), m_guard(guard) {}

SingleCopy::~SingleCopy() = default;

SingleCopy::Outcome SingleCopy::claim(CopyRequest request, std::chrono::milliseconds patience) {
  if (!m_place) return Outcome::alone;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    // Tried again each round: a copy that is ending lets go of it.
    auto lock = std::make_unique<platform::InstanceLock>(m_place->lock);
    if (lock->state() == platform::InstanceLock::State::unavailable) return Outcome::alone;
    if (lock->state() == platform::InstanceLock::State::taken) {
      m_lock = std::move(lock);
      listen();
      return Outcome::first;
    }
    if (const std::optional<Answer> answer = handOver(m_place->socket, {request, m_display})) {
      if (answer->taken) return Outcome::handedOver;
      m_runningDisplay = *answer->elsewhere;
      return Outcome::elsewhere;
    }
    if (Clock::now() >= deadline) return Outcome::unreachable;
    std::this_thread::sleep_for(kRetry);
  }
}

void SingleCopy::listen() {
  m_notifier.reset();
  // With the lock held no other copy listens there: what is left is a crashed copy's, or ours.
  m_listener = std::make_unique<platform::LocalListener>(m_place->socket);
  if (m_listener->failure()) {
    // Without a socket later starts find no one to hand over to: try again until there is one.
    QTimer::singleShot(kListenPause, this, &SingleCopy::listen);
    return;
  }
  m_notifier = std::make_unique<QSocketNotifier>(m_listener->descriptor(), QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &SingleCopy::acceptWaiting);
}

void SingleCopy::acceptWaiting() {
  using Kind = platform::LocalListener::Accepted::Kind;
  for (;;) {
    const platform::LocalListener::Accepted accepted = m_listener->accept();
    switch (accepted.kind) {
      case Kind::connection: take(accepted.fd); continue;
      case Kind::skipped: continue;
      case Kind::none: return;
      case Kind::retryLater:
        // A half-sent request gives its descriptor to the next; with none to give, wait a moment.
        if (dropOldest()) continue;
        m_notifier->setEnabled(false);
        QTimer::singleShot(kAcceptPause, m_notifier.get(), [notifier = m_notifier.get()] { notifier->setEnabled(true); });
        return;
      case Kind::broken:
        m_notifier->setEnabled(false);
        QTimer::singleShot(0, this, &SingleCopy::listen);
        return;
    }
  }
}

void SingleCopy::take(int fd) {
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(fd)) {
    platform::closeDescriptor(fd);
    delete socket;
    return;
  }
  // The oldest half-sent request makes room: a flood never shuts out the start that follows it.
  if (m_waiting.size() >= std::max<std::size_t>(m_guard.openRequests, 1)) dropOldest();
  m_waiting.push_back(socket);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(*socket); });
  connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
  QTimer::singleShot(m_guard.requestTime, socket, [this, socket] { drop(socket); });
}

void SingleCopy::read(QLocalSocket& socket) {
  if (!socket.canReadLine()) {
    if (socket.bytesAvailable() > kLineLimit) drop(&socket);
    return;
  }
  const std::optional<CopyAsk> ask = requestOf(socket.readLine(kLineLimit));
  if (!ask) {
    drop(&socket);
    return;
  }
  std::erase(m_waiting, &socket);
  answer(socket, *ask);
}

void SingleCopy::answer(QLocalSocket& socket, const CopyAsk& ask) {
  // Shown on our display, a window would open where the one who asked cannot see it.
  if (ask.display != m_display) {
    socket.write(kElsewhere + QByteArray::fromStdString(m_display) + '\n');
  } else {
    if (m_answer) m_answer(ask.request);
    socket.write(kAnswered);
  }
  socket.disconnectFromServer();
}

bool SingleCopy::drop(QLocalSocket* socket) {
  const bool counted = std::erase(m_waiting, socket) > 0;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  return counted;
}

bool SingleCopy::dropOldest() {
  return !m_waiting.empty() && drop(m_waiting.front());
}
