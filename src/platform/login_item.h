#pragma once
// Starting the program when the user logs in: an XDG autostart entry of our own,
// $XDG_CONFIG_HOME/autostart/tavlin.desktop (default ~/.config). Enabled means the entry exists
// and does not say Hidden=true (which is how desktop settings switch an entry off).
#include <optional>
#include <string>

namespace platform {

struct LoginItem {
  std::string file;        // the entry; empty when no configuration folder is known
  std::string executable;  // what the entry starts

  // Our own entry, starting the executable we run from.
  static LoginItem standard();

  // Writes the entry whole or not at all, and durably (see atomic_file.h); a link at the entry's
  // name stays a link to the entry. Absent on success, else the reason.
  std::optional<std::string> enable() const;
  // Removes our entry and nothing else; an entry already gone is success.
  std::optional<std::string> disable() const;
  std::optional<std::string> set(bool on) const { return on ? enable() : disable(); }
  bool enabled() const;
};

// The entry's text with the executable as one quoted Exec= argument; absent for a path that an
// entry cannot hold (not UTF-8, or with control characters).
std::optional<std::string> desktopEntry(const std::string& executable);

}  // namespace platform
