#pragma once
// Updates on Linux come from the package manager, never from inside the program: this framework
// can never check, and no update ever becomes ready through it. The banner and the notification
// still work when a version is set by hand ("--pretend-update").
#include "app/update_framework.h"

class LinuxUpdateFramework : public UpdateFramework {
 public:
  bool canCheck() const override { return false; }
  void observeCanCheck(std::function<void(bool)>) override {}
  void checkForUpdates() override {}
  bool automaticallyChecks() const override { return false; }
  void setAutomaticallyChecks(bool) override {}
};
