#pragma once
// Doubles for the updater's two outside parts: a notification centre that records what it was
// asked and answers as the test scripts, and an update framework whose callbacks the test drives.
#include "app/notification_port.h"
#include "app/update_framework.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FakeNotificationPort : NotificationPort {
  struct Posted {
    std::string identifier, category, title, body;
    bool operator==(const Posted&) const = default;
  };

  bool isAvailable = true;
  bool grants = true;
  // Holds the authorization answer back until answerAuthorization() (an answer that comes late).
  bool answersLater = false;

  std::vector<std::string> categories;  // "category/action/title" of each registration
  std::function<void(const std::string&)> responder;
  std::vector<Posted> posted;
  std::vector<std::string> withdrawn;
  std::vector<std::function<void(bool)>> pendingAnswers;

  bool available() const override { return isAvailable; }
  void registerCategory(const std::string& category, const std::string& action, const std::string& actionTitle,
                        std::function<void(const std::string&)> responded) override;
  void requestAuthorization(std::function<void(bool granted)> answered) override;
  void post(const std::string& identifier, const std::string& category, const std::string& title,
            const std::string& body) override;
  void withdraw(const std::string& identifier) override { withdrawn.push_back(identifier); }

  void answerAuthorization();
  // The user acts on the notification: an action's identifier, kDefaultAction, or a dismissal.
  void respond(const std::string& action) const;
};

struct ScriptedUpdateFramework : UpdateFramework {
  // Shared with the test, which keeps it after handing the framework to the updater.
  struct Script {
    bool canCheck = false;
    std::function<void(bool)> canCheckChanged;
    int checks = 0;
    bool automaticallyChecks = false;
  };

  explicit ScriptedUpdateFramework(Script& shared) : script(shared) {}
  bool canCheck() const override { return script.canCheck; }
  void observeCanCheck(std::function<void(bool)> changed) override { script.canCheckChanged = std::move(changed); }
  void checkForUpdates() override { ++script.checks; }
  bool automaticallyChecks() const override { return script.automaticallyChecks; }
  void setAutomaticallyChecks(bool on) override { script.automaticallyChecks = on; }

  Script& script;
};
