#include "gui/single_copy.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "controls/qt_text.h"
#include "platform/defaults.h"
#include "platform/instance_lock.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepMs = 500;        // one try to reach the running copy
constexpr int kAnswerMs = 5000;     // for its answer, once it has the request
constexpr std::chrono::milliseconds kRetry{100};
constexpr qint64 kLineLimit = 64;
constexpr std::size_t kSocketPathLimit = 107;  // sockaddr_un's path, its final NUL left out
const QByteArray kAnswered("ok\n");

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

// True once the copy at `socket` has taken the request.
bool handedOver(const std::string& socket, CopyRequest request) {
  QLocalSocket connection;
  connection.connectToServer(toQString(socket));
  if (!connection.waitForConnected(kStepMs)) return false;
  connection.write(requestLine(request));
  if (!connection.waitForBytesWritten(kStepMs)) return false;
  while (!connection.canReadLine())
    if (!connection.waitForReadyRead(kAnswerMs)) return false;
  return connection.readLine(kLineLimit) == kAnswered;
}

}  // namespace

std::optional<CopyRequest> handOverRequest(const Launch& launch) {
  if (launch.mode != Launch::Mode::application) return std::nullopt;
  return launch.welcome ? CopyRequest::showTour : CopyRequest::openPanel;
}

QByteArray requestLine(CopyRequest request) {
  return request == CopyRequest::showTour ? QByteArray("welcome\n") : QByteArray("open\n");
}

std::optional<CopyRequest> requestOf(const QByteArray& line) {
  for (const CopyRequest request : {CopyRequest::openPanel, CopyRequest::showTour})
    if (line == requestLine(request)) return request;
  return std::nullopt;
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

SingleCopy::SingleCopy(std::optional<CopyPlace> place, QObject* parent) : QObject(parent), m_place(std::move(place)) {}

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
    if (handedOver(m_place->socket, request)) return Outcome::handedOver;
    if (Clock::now() >= deadline) return Outcome::unreachable;
    std::this_thread::sleep_for(kRetry);
  }
}

void SingleCopy::listen() {
  const QString socket = toQString(m_place->socket);
  // With the lock held no other copy listens there: what is left is a crashed copy's.
  QLocalServer::removeServer(socket);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &SingleCopy::accept);
  // Without a socket later starts find no one to hand over to, and say so.
  m_server->listen(socket);
}

void SingleCopy::accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(*socket); });
  }
}

void SingleCopy::read(QLocalSocket& socket) {
  if (!socket.canReadLine()) {
    if (socket.bytesAvailable() <= kLineLimit) return;
    socket.abort();
    return socket.deleteLater();
  }
  const std::optional<CopyRequest> request = requestOf(socket.readLine(kLineLimit));
  if (!request) {
    socket.abort();
    return socket.deleteLater();
  }
  if (m_answer) m_answer(*request);
  socket.write(kAnswered);
  socket.disconnectFromServer();
}
