#pragma once
// What the Sessions tab shows, worked out from the store's values: chips and limits, the idle
// summary and its question, and each open session's card. No widgets here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "controls/theme.h"
#include "discovery/running_session.h"
#include "discovery/time_stamp.h"

inline constexpr std::array<std::int64_t, 5> kIdlePresets{30, 60, 120, 240, 480};
inline constexpr std::int64_t kStepperMinimum = 30;
inline constexpr std::int64_t kStepperMaximum = 10080;  // a week
inline constexpr std::int64_t kStepperStep = 15;

// "30m", "1h", "2h": whole hours from 60 minutes on.
std::string chipTitle(std::int64_t minutes);
bool isPreset(std::int64_t minutes);
// The custom-limit row shows while the user chose "Custom" or the limit is no preset; then
// "Custom" is the selected chip.
bool showsCustomRow(bool customizing, std::int64_t limitMinutes);
// The stepper's next value, kept in its range.
std::int64_t steppedLimit(std::int64_t minutes, int steps);

std::string idleCardDetail(bool endsIdleSessions, std::int64_t limitMinutes);
// "Ended 2 idle sessions at 14:05. Bring one back with claude --resume."
std::string autoEndText(std::int64_t count, const std::string& timeOfDay);
std::string sessionsSummary(std::int64_t open, std::int64_t idle, std::int64_t limitMinutes);
std::string killIdleQuestion(std::int64_t idle);
std::string killIdleHelp(std::int64_t limitMinutes);

inline constexpr const char* kEndSessionHelp =
    "End this session and what it has running. It can be resumed later with claude --resume.";

struct SessionDot {
  Hue hue = Hue::Secondary;
  double opacity = 1;
  bool operator==(const SessionDot&) const = default;
};

struct RunningCardLook {
  std::string title, subtitle, status;
  bool overLimit = false;
  SessionDot dot;
  bool killAsks = true;  // only an idle session's "Kill" acts at once
};

RunningCardLook runningCardLook(const RunningSession& session, TimeStamp now, std::int64_t limitMinutes);
