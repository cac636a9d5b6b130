#pragma once
// A session bus of the test's own, started from a folder it made: it knows only the services put
// into services() and lets every client send, receive and own names.
#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

class PrivateBus {
 public:
  // Absent on success, else why the bus did not come up.
  std::optional<std::string> start();
  // The folder of service files the bus starts programs for.
  std::string services() const { return m_folder / "services"; }
  // A connection of its own under `name`; closed with QDBusConnection::disconnectFromBus(name).
  QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }

 private:
  TempFolder m_folder;
  QString m_address;
  std::unique_ptr<ChildProcess> m_daemon;
};
