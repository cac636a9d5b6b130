#pragma once
// The user-notification centre as the update notice sees it.
#include <functional>
#include <string>

struct NotificationPort {
  virtual ~NotificationPort() = default;
  // The application has an identifier and a notification service answers.
  virtual bool available() const = 0;
  // Registers the one category with its one action; responses go to the handler, with the
  // action's identifier, or kDefaultAction when the notification itself was clicked.
  virtual void registerCategory(const std::string& category, const std::string& action,
                                const std::string& actionTitle,
                                std::function<void(const std::string& action)> responded) = 0;
  // Asks for leave to show alerts; granted may be called on any thread.
  virtual void requestAuthorization(std::function<void(bool granted)> answered) = 0;
  // Posts at once; replaces a notification of the same identifier. Any thread.
  virtual void post(const std::string& identifier, const std::string& category, const std::string& title,
                    const std::string& body) = 0;
  virtual void withdraw(const std::string& identifier) = 0;

  static constexpr const char* kDefaultAction = "default";
};
