#pragma once
// One tray application per user and settings folder. A later start hands its wish over to the copy
// that runs (open the panel, or show the tour) and ends; that copy answers it. The copies meet at
// a local socket beside a lock in the user's private runtime folder: the lock says which copy
// runs, so the socket that a crashed copy left behind is taken over safely.
#include <QByteArray>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/launch.h"

class QLocalServer;
class QLocalSocket;
namespace platform {
class InstanceLock;
}

// What a later start asks of the running copy.
enum class CopyRequest { openPanel, showTour };

// What a start hands over: only the tray application does ("--welcome" asks for the tour); the
// command line, the logo strip and the snapshot mode run whatever else runs. Absent for those.
std::optional<CopyRequest> handOverRequest(const Launch& launch);

// The line that carries a request, and the request a line carries (absent for anything else).
QByteArray requestLine(CopyRequest request);
std::optional<CopyRequest> requestOf(const QByteArray& line);

struct CopyPlace {
  std::string lock;
  std::string socket;
};

// Where the copies of one settings folder meet in the runtime folder: named for the folder, so
// copies with other settings meet elsewhere. Absent without either folder.
std::optional<CopyPlace> copyPlace(const std::string& runtimeFolder, const std::string& settingsFolder);
// This user's place for the settings folder of the standard user defaults.
std::optional<CopyPlace> standardCopyPlace();

class SingleCopy : public QObject {
 public:
  enum class Outcome {
    first,        // this start runs; later ones hand over to it
    handedOver,   // the running copy took the request: this start ends
    unreachable,  // another copy holds the place but never answered
    alone,        // no place to meet: this start runs as if it were the only one
  };
  // How long a later start waits for a copy that is still starting or ending.
  static constexpr std::chrono::milliseconds kPatience{10000};

  explicit SingleCopy(std::optional<CopyPlace> place, QObject* parent = nullptr);
  ~SingleCopy() override;

  // Takes the place, or hands request over to the copy that holds it. Blocks until one of them
  // happens, at most for patience.
  Outcome claim(CopyRequest request, std::chrono::milliseconds patience = kPatience);
  // What the first copy does when a later start asks; runs on the main thread.
  void onRequest(std::function<void(CopyRequest)> answer) { m_answer = std::move(answer); }

 private:
  void listen();
  void accept();
  void read(QLocalSocket& socket);

  std::optional<CopyPlace> m_place;
  std::unique_ptr<platform::InstanceLock> m_lock;
  QLocalServer* m_server = nullptr;
  std::function<void(CopyRequest)> m_answer;
};
