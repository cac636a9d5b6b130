#pragma once
// The one wrapper of the update framework: whether a check can start, the version of an update
// that is ready, the action that installs it now, and the notification that announces it. Main
// thread only, like the store.
#include "app/notification_port.h"
#include "app/update_framework.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Posts "tavlin <version> is ready" once per version and withdraws it.
class UpdateNotice {
 public:
  UpdateNotice(NotificationPort* port, std::function<void()> restart, std::function<void()> open);

  void announce(const std::string& version);
  // The version went away: the next announce of any version posts again.
  void withdraw();
  // A response from the notification centre, moved to the main thread by the caller.
  void responded(const std::string& action);
  const std::optional<std::string>& announced() const { return m_announced; }

 private:
  // Once, as soon as the centre answers: a daemon that comes up later still gets the button.
  void registerCategory();

  NotificationPort* m_port;
  std::function<void()> m_restart;
  std::function<void()> m_open;
  std::optional<std::string> m_announced;
  bool m_registered = false;
};

class Updater {
 public:
  // port may be null (no notifications); open opens the panel (clicks the status item).
  Updater(std::unique_ptr<UpdateFramework> framework, NotificationPort* port, std::function<void()> open);
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Observers run before every change of a published value.
  int observe(std::function<void()> observer);
  void unobserve(int token);
  // Tells the observers without a change of its own: the About tab after it changed the
  // framework's automatic-check setting.
  void announceChange();

  bool canCheck() const { return m_canCheck; }
  const std::optional<std::string>& availableVersion() const { return m_availableVersion; }
  // Runs the change rule: posts or withdraws the notification while announcing.
  void setAvailableVersion(std::optional<std::string> version);
  const std::function<void()>& installNow() const { return m_installNow; }
  UpdateFramework* controller() const { return m_controller.get(); }
  bool announces() const { return m_announces; }
  void setAnnounces(bool on) { m_announces = on; }
  // The notice, once made; absent before the first announced change.
  const UpdateNotice* notice() const { return m_notice.get(); }

  // Installs the ready update now when an action is held, else opens the framework's check.
  void restart();

  // The framework's callbacks, on the main thread.
  bool updateReadyOnQuit(const std::string& version, std::function<void()> installNow);
  static bool gentleReminders() { return true; }
  static bool showsScheduledUpdate(bool immediateFocus) { return immediateFocus; }
  void willShowUpdate(bool frameworkShowsIt, const std::string& version);
  void updateAttended();
  void updateSessionEnds();

 private:
  void willChange();
  UpdateNotice& madeNotice();

  bool m_canCheck = false;
  std::optional<std::string> m_availableVersion;
  std::unique_ptr<UpdateFramework> m_controller;
  std::function<void()> m_installNow;
  std::unique_ptr<UpdateNotice> m_notice;
  bool m_announces = true;

  NotificationPort* m_port;
  std::function<void()> m_open;
  std::map<int, std::function<void()>> m_observers;
  int m_nextObserver = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
