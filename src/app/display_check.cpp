/*
 * Decides, before the toolkit is loaded, whether a start that draws can reach a display.
 * displayReachable takes the X display name and the platform list from the toolkit's own options,
 * falling back to the settings; with no platform named it tries X, then the Wayland display the
 * settings give. With platforms named it walks them in order and stops at the first that can
 * start, so a plugin that needs no server ends the search at once. All connecting goes through the
 * probes handed in; systemDisplayProbes gives the real ones.
 */
#include "app/display_check.h"

namespace {

enum class Server { x, wayland, none };

// What the toolkit's platform plugin of that name connects to; options after ':' left out.
Server serverOf(std::string_view plugin) {
  // "xcb:opt" is read as "xcb", and any name beginning "wayland", such as "wayland-egl", counts as
  // Wayland.
  plugin = plugin.substr(0, plugin.find(':'));
  if (plugin == "xcb") return Server::x;
  if (plugin.starts_with("wayland")) return Server::wayland;
  return Server::none;
}

// Empty entries are dropped, so "xcb;;wayland;" gives two plugins and ";" gives none.
std::vector<std::string_view> splitPlugins(std::string_view list) {
  std::vector<std::string_view> plugins;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    if (list.substr(0, end).size() > 0) plugins.push_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return plugins;
}

bool xReachable(const std::string& name, const DisplayProbes& probes) {
  // A name that does not parse counts as unreachable without any probe.
  const std::optional<platform::XDisplay> display = platform::parseXDisplay(name);
  return display && probes.x(*display);
}

// An unnamed Wayland display is the library's default only where Wayland was asked for by name.
bool waylandReachable(std::string name, const platform::DisplaySetting& setting, bool asked,
                      const DisplayProbes& probes) {
  // Without a name, and not asked for, the empty name goes to waylandSocket; an empty socket path
  // is never probed.
  if (name.empty() && asked) name = "wayland-0";
  const std::string socket = platform::waylandSocket(name, setting.runtimeFolder);
  return !socket.empty() && probes.wayland(socket);
}

}  // namespace

bool needsDisplay(Launch::Mode mode) {
  return mode == Launch::Mode::application || mode == Launch::Mode::snapshot;
}

std::optional<std::string> toolkitOption(const std::vector<std::string>& arguments, std::string_view name) {
  std::optional<std::string> operand;
  // Starting at 1 skips the executable's path, and the bound leaves room for an operand; the
  // operand is consumed so it is not read as an option, and a later occurrence overrides an
  // earlier one.
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument.starts_with('-') && argument.substr(1) == name) operand = arguments[++i];
  }
  return operand;
}

bool displayReachable(const std::vector<std::string>& arguments, const platform::DisplaySetting& setting,
                      const DisplayProbes& probes) {
  const std::string xName = toolkitOption(arguments, "display").value_or(setting.display);
  const std::string plugins = toolkitOption(arguments, "platform").value_or(setting.qpaPlatform);
  // No plugin named, whether the list is empty or only separators, means the toolkit's own choice,
  // so both servers are tried.
  if (splitPlugins(plugins).empty())
    return xReachable(xName, probes) || waylandReachable(setting.waylandDisplay, setting, false, probes);
  for (const std::string_view plugin : splitPlugins(plugins)) {
    switch (serverOf(plugin)) {
      case Server::none: return true;
      case Server::x:
        if (xReachable(xName, probes)) return true;
        break;
      case Server::wayland:
        if (waylandReachable(setting.waylandDisplay, setting, true, probes)) return true;
        break;
    }
  }
  // Every named plugin needed X or Wayland and none answered.
  return false;
}

DisplayProbes systemDisplayProbes() {
  return {[](const platform::XDisplay& display) { return platform::xServerAnswers(display); },
          [](const std::string& socket) { return platform::localSocketAnswers(socket); }};
}

std::string noDisplayLine() {
  return "tavlin: no display to open (DISPLAY and WAYLAND_DISPLAY are unset or do not answer); without one, "
         "use the command line: --list, --list-after, --kill, --kill-session, --disk or --remove";
}
