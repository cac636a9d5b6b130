/*
 * Keeps the update framework's state for the views and announces a ready update through a lazily
 * made UpdateNotice. The framework's callbacks and the can-check observer feed setAvailableVersion
 * and m_canCheck. Each change calls the observers first, then posts or withdraws the notice. A
 * shared flag held by the Updater lets callbacks that outlive it do nothing.
 */
#include "app/updater.h"

#include <utility>

namespace {

constexpr const char* kIdentifier = "update";  // the category's and the request's
constexpr const char* kRestartAction = "restart";

}  // namespace

UpdateNotice::UpdateNotice(NotificationPort* port, std::function<void()> restart, std::function<void()> open)
    : m_port(port), m_restart(std::move(restart)), m_open(std::move(open)) {
  registerCategory();
}

void UpdateNotice::registerCategory() {
  // m_registered is set only once the port answers, so a port that was unavailable at construction
  // is tried again on each announce.
  if (m_registered || !m_port || !m_port->available()) return;
  m_registered = true;
  m_port->registerCategory(kIdentifier, kRestartAction, "Restart now",
                           [this](const std::string& action) { responded(action); });
}

void UpdateNotice::announce(const std::string& version) {
  // A repeat of the announced version posts nothing; withdraw clears it so the same version can
  // post again. The version counts as announced even if authorization is later refused.
  if (m_announced == version) return;
  if (!m_port || !m_port->available()) return;
  registerCategory();
  m_announced = version;
  // The answer may come on any thread: it touches only its own copies and the port.
  NotificationPort* port = m_port;
  // The callback captures the port and version by value, not this, so it does not depend on the
  // notice still existing.
  port->requestAuthorization([port, version](bool granted) {
    if (granted)
      port->post(kIdentifier, kIdentifier, "tavlin " + version + " is ready", "Restart tavlin to start using it.");
  });
}

void UpdateNotice::withdraw() {
  m_announced.reset();
  if (m_port && m_port->available()) m_port->withdraw(kIdentifier);
}

void UpdateNotice::responded(const std::string& action) {
  if (action == kRestartAction) {
    if (m_restart) m_restart();
  } else if (action == NotificationPort::kDefaultAction) {
    if (m_open) m_open();
  }
}

Updater::Updater(std::unique_ptr<UpdateFramework> framework, NotificationPort* port, std::function<void()> open)
    : m_controller(std::move(framework)), m_port(port), m_open(std::move(open)) {
  if (!m_controller) return;
  m_canCheck = m_controller->canCheck();
  std::weak_ptr<bool> alive = m_alive;
  m_controller->observeCanCheck([this, alive](bool value) {
    // An expired flag means the Updater is gone; an unchanged value is dropped so observers are
    // not called for nothing.
    if (alive.expired() || value == m_canCheck) return;
    willChange();
    m_canCheck = value;
  });
}

int Updater::observe(std::function<void()> observer) {
  m_observers.emplace(m_nextObserver, std::move(observer));
  return m_nextObserver++;
}

void Updater::unobserve(int token) { m_observers.erase(token); }

void Updater::announceChange() { willChange(); }

void Updater::willChange() {
  // Iterates a copy, so an observer that calls observe or unobserve does not disturb the loop.
  const auto observers = m_observers;
  for (const auto& [token, observer] : observers) observer();
}

void Updater::setAvailableVersion(std::optional<std::string> version) {
  // Observers run even when the version is unchanged. Setting "1.2" twice calls them twice but
  // announces only once.
  willChange();
  const bool same = version == m_availableVersion;
  m_availableVersion = std::move(version);
  if (same || !m_announces) return;
  if (m_availableVersion)
    madeNotice().announce(*m_availableVersion);
  else
    madeNotice().withdraw();
}

void Updater::restart() {
  if (m_installNow)
    m_installNow();
  else if (m_controller)
    m_controller->checkForUpdates();
}

UpdateNotice& Updater::madeNotice() {
  if (!m_notice) {
    std::weak_ptr<bool> alive = m_alive;
    // The restart action is guarded by the same flag, because the notice's callback may fire after
    // the Updater is gone.
    auto restart = [this, alive] {
      if (!alive.expired()) this->restart();
    };
    m_notice = std::make_unique<UpdateNotice>(m_port, restart, m_open);
  }
  return *m_notice;
}

bool Updater::updateReadyOnQuit(const std::string& version, std::function<void()> installNow) {
  // The install action is stored before the version is published, so restart after this change
  // installs instead of starting a check.
  m_installNow = std::move(installNow);
  setAvailableVersion(version);
  return true;
}

void Updater::willShowUpdate(bool frameworkShowsIt, const std::string& version) {
  // Only an update the framework does not show itself becomes the available version.
  if (!frameworkShowsIt) setAvailableVersion(version);
}

void Updater::updateAttended() { setAvailableVersion(std::nullopt); }

void Updater::updateSessionEnds() { setAvailableVersion(std::nullopt); }
