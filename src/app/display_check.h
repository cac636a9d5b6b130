#pragma once
// Whether a start that draws has a display to draw on, decided before the GUI module is loaded:
// without one the toolkit aborts, and a start over ssh, in a container or from cron is better
// told in one line what works there instead.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch.h"
#include "platform/display_probe.h"

// The tray application and the snapshot mode open the toolkit on a display; the logo strip and
// the command line need none.
bool needsDisplay(Launch::Mode mode);

// The operand of one of the toolkit's own options ("-platform", "-display"; also with two
// dashes) among the arguments after the executable's path; absent when it is not given.
std::optional<std::string> toolkitOption(const std::vector<std::string>& arguments, std::string_view name);

struct DisplayProbes {
  std::function<bool(const platform::XDisplay&)> x;
  std::function<bool(const std::string& socket)> wayland;
};

// True when one of the platforms the toolkit will try can start: an X server or a Wayland
// compositor that answers, or a platform that needs neither (offscreen, minimal, a frame buffer).
bool displayReachable(const std::vector<std::string>& arguments, const platform::DisplaySetting& setting,
                      const DisplayProbes& probes);
// The probes that connect for real.
DisplayProbes systemDisplayProbes();

// The one line a start without a display ends with.
std::string noDisplayLine();
