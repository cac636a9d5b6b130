#pragma once
// What the updater needs of a software-update framework. On Linux updates come from the package
// manager, so the real framework offers no in-app updates; tests drive the updater's callbacks
// through a scripted double.
#include <functional>

struct UpdateFramework {
  virtual ~UpdateFramework() = default;
  // Whether a check for updates can start now; every later value goes to observeCanCheck's
  // callback, on the main thread.
  virtual bool canCheck() const = 0;
  virtual void observeCanCheck(std::function<void(bool)> changed) = 0;
  virtual void checkForUpdates() = 0;
  // The framework's own setting; it keeps it itself.
  virtual bool automaticallyChecks() const = 0;
  virtual void setAutomaticallyChecks(bool on) = 0;
};
