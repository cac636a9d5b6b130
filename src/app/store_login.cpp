// The login item as the store offers it: its state is the system's, read on every call, and a
// switch that went through tells the views to read it again.
#include "app/store.h"
#include "app/store_services.h"

std::optional<std::string> Store::setLaunchAtLogin(bool on) {
  std::optional<std::string> reason = m_services->setLoginItem(on);
  // The views read the login item's state themselves; a change notification makes them look again.
  if (!reason) willChange();
  return reason;
}

bool Store::launchesAtLogin() const {
  return m_services->loginItemEnabled && m_services->loginItemEnabled();
}
