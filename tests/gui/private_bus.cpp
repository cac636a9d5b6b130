/*
 * Starts a dbus-daemon child on a socket inside the bus's own temporary folder, using a
 * configuration written there that serves the programs in services() and lets any client send,
 * eavesdrop and own any name. It then waits until a client can really connect. start() sets the
 * address that connect() uses, so it must run first.
 */
#include "private_bus.h"

#include <filesystem>
#include <vector>

#include "gui_wait.h"

std::optional<std::string> PrivateBus::start() {
  const char* daemon = "/usr/bin/dbus-daemon";
  if (!std::filesystem::exists(daemon)) return "needs dbus-daemon for a private bus";
  const std::string socket = m_folder / "bus";
  m_address = QString::fromStdString("unix:path=" + socket);
  std::filesystem::create_directories(services());
  writeFile(m_folder / "bus.conf", "<busconfig><type>session</type><listen>unix:path=" + socket +
                                       "</listen><servicedir>" + services() +
                                       "</servicedir><auth>EXTERNAL</auth><policy context=\"default\">"
                                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                       "<allow own=\"*\"/></policy></busconfig>");
  m_daemon = std::make_unique<ChildProcess>(
      std::vector<std::string>{daemon, "--config-file=" + (m_folder / "bus.conf"), "--nofork", "--nopidfile"});
  // The socket shows before the daemon listens on it: a client that connects tells for sure.
  const bool answers = waitUntil([&] {
    const QString probe = QStringLiteral("private-bus-probe");
    const bool connected = std::filesystem::exists(socket) && connect(probe).isConnected();
    // The probe connection is closed every round, whether or not it connected, so the name is free
    // for the next round.
    QDBusConnection::disconnectFromBus(probe);
    return connected;
  });
  if (!answers) return "the private bus did not come up";
  return std::nullopt;
}
