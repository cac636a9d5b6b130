#pragma once
// One tray application per user and settings folder. A later start hands its wish over to the copy
// that runs (open the panel, or show the tour) and ends; that copy answers it. The copies meet at
// a local socket beside a lock in the user's private runtime folder: the lock says which copy
// runs, so the socket that a crashed copy left behind is taken over safely.
#include <QByteArray>
#include <QObject>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/launch.h"

class QLocalSocket;
class QSocketNotifier;
namespace platform {
class InstanceLock;
class LocalListener;
}  // namespace platform

// What a later start asks of the running copy.
enum class CopyRequest { openPanel, showTour };

// What a start hands over: only the tray application does ("--welcome" asks for the tour); the
// command line, the logo strip and the snapshot mode run whatever else runs. Absent for those.
std::optional<CopyRequest> handOverRequest(const Launch& launch);

// A request and the display the start that sends it was asked to show on: the running copy can
// show only on its own.
struct CopyAsk {
  CopyRequest request = CopyRequest::openPanel;
  std::string display;
  bool operator==(const CopyAsk&) const = default;
};

// The line that carries a request, and the request a line carries (absent for anything else).
QByteArray requestLine(const CopyAsk& ask);
std::optional<CopyAsk> requestOf(const QByteArray& line);

// Where a copy shows, as the copies compare it: the X server ("x11 :0", "x11 host:10"), the
// Wayland socket ("wayland /run/user/1000/wayland-0"), else the platform's name ("offscreen").
// Printable text, never empty.
std::string displayName(const std::string& platformName, const std::string& xDisplay, const std::string& waylandSocket);

struct CopyPlace {
  std::string lock;
  std::string socket;
};

// Where the copies of one settings folder meet in the runtime folder: named for the folder, so
// copies with other settings meet elsewhere. Absent without either folder.
std::optional<CopyPlace> copyPlace(const std::string& runtimeFolder, const std::string& settingsFolder);
// This user's place for the settings folder of the standard user defaults.
std::optional<CopyPlace> standardCopyPlace();

// How the first copy guards its socket against programs that connect and never finish: a few
// requests at a time, each given a short while to arrive.
struct CopyGuard {
  std::size_t openRequests = 8;
  std::chrono::milliseconds requestTime{2000};
};

class SingleCopy : public QObject {
 public:
  enum class Outcome {
    first,        // this start runs; later ones hand over to it
    handedOver,   // the running copy took the request: this start ends
    elsewhere,    // the running copy shows on another display: this start ends, nothing shows here
    unreachable,  // another copy holds the place but never answered
    alone,        // no place to meet: this start runs as if it were the only one
  };
  // How long a later start waits for a copy that is still starting or ending.
  static constexpr std::chrono::milliseconds kPatience{10000};

  // display: where this start shows (displayName).
  SingleCopy(std::optional<CopyPlace> place, std::string display, CopyGuard guard = {}, QObject* parent = nullptr);
  ~SingleCopy() override;

  // Takes the place, or hands request over to the copy that holds it. Blocks until one of them
  // happens, at most for patience.
  Outcome claim(CopyRequest request, std::chrono::milliseconds patience = kPatience);
  // After Outcome::elsewhere: the display the running copy shows on.
  const std::string& runningDisplay() const { return m_runningDisplay; }
  // What the first copy does when a later start on its display asks; runs on the main thread.
  void onRequest(std::function<void(CopyRequest)> answer) { m_answer = std::move(answer); }

 private:
  void listen();
  void acceptWaiting();
  void take(int fd);
  void read(QLocalSocket& socket);
  void answer(QLocalSocket& socket, const CopyAsk& ask);
  // Closes a connection, counted or not; false when none was counted.
  bool drop(QLocalSocket* socket);
  bool dropOldest();

  std::optional<CopyPlace> m_place;
  std::string m_display;
  CopyGuard m_guard;
  std::string m_runningDisplay;
  std::unique_ptr<platform::InstanceLock> m_lock;
  // Declared after the lock, so the socket goes before the lock lets a new copy in.
  std::unique_ptr<platform::LocalListener> m_listener;
  std::unique_ptr<QSocketNotifier> m_notifier;
  std::deque<QLocalSocket*> m_waiting;  // connections whose request has not come yet, oldest first
  std::function<void(CopyRequest)> m_answer;
};
