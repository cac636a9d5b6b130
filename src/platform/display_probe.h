#pragma once
// Whether a display server answers, found without any toolkit: a started application that cannot
// reach one would otherwise end in the toolkit's abort. Only a connection is tried; nothing is
// sent, so no authority is needed and nothing shows.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How long a whole look at one display may take: a start that finds none ends within a second.
inline constexpr std::chrono::milliseconds kDisplayProbeLimit{400};

// What this process's environment says about displays.
struct DisplaySetting {
  std::string qpaPlatform;     // QT_QPA_PLATFORM
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string runtimeFolder;   // XDG_RUNTIME_DIR
  bool operator==(const DisplaySetting&) const = default;
};
DisplaySetting currentDisplaySetting();

// The X server that a DISPLAY value names: "[protocol/][host]:number[.screen]".
struct XDisplay {
  std::string host;  // empty: this computer's local socket
  int number = 0;
  bool operator==(const XDisplay&) const = default;
};
// Absent when the text names no X server.
std::optional<XDisplay> parseXDisplay(std::string_view name);

// The socket of a Wayland display: the name itself when absolute, else in the runtime folder;
// empty when there is none to name.
std::string waylandSocket(std::string_view name, std::string_view runtimeFolder);

// True when the X server accepts a connection within limit.
bool xServerAnswers(const XDisplay& display, std::chrono::milliseconds limit = kDisplayProbeLimit);
// True when something accepts a connection at the Unix socket path.
bool localSocketAnswers(const std::string& path);

}  // namespace platform
