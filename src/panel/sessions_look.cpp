/*
 * Words and decisions for the Sessions tab: idle-limit chips and stepper, the idle card's detail,
 * summaries and questions, and each running session card's look. runningCardLook measures the
 * session's idle time against now, compares it with the limit, and builds from that the status
 * text, title, summary, dot and whether Kill asks first; statusText and dot map the status kind to
 * words and colour.
 */
#include "panel/sessions_look.h"

#include <algorithm>
#include <vector>

#include "common/format.h"
#include "common/text.h"
#include "panel/panel_text.h"

std::string chipTitle(std::int64_t minutes) {
  // Whole hours drop the remainder: 90 gives "1h", 60 gives "1h", 59 gives "59m".
  return minutes > 59 ? decimal(minutes / 60) + "h" : decimal(minutes) + "m";
}

bool isPreset(std::int64_t minutes) {
  return std::find(kIdlePresets.begin(), kIdlePresets.end(), minutes) != kIdlePresets.end();
}

bool showsCustomRow(bool customizing, std::int64_t limitMinutes) {
  // The custom row shows while customizing or whenever the limit is not one of the presets.
  return customizing || !isPreset(limitMinutes);
}

std::int64_t steppedLimit(std::int64_t minutes, int steps) {
  // steps may be negative; the result never leaves the range from kStepperMinimum to
  // kStepperMaximum.
  return std::clamp(minutes + steps * kStepperStep, kStepperMinimum, kStepperMaximum);
}

std::string idleCardDetail(bool endsIdleSessions, std::int64_t limitMinutes) {
  if (!endsIdleSessions) return "Off. Sessions are only ended when you click.";
  return "Sessions waiting longer than " + formatLimit(limitMinutes) + " are ended on their own.";
}

std::string autoEndText(std::int64_t count, const std::string& timeOfDay) {
  return "Ended " + counted(count, "idle session") + " at " + timeOfDay + ". Bring one back with claude --resume.";
}

std::string sessionsSummary(std::int64_t open, std::int64_t idle, std::int64_t limitMinutes) {
  return decimal(open) + " open" + std::string(kSummarySeparator) + decimal(idle) + " idle over " +
         formatLimit(limitMinutes);
}

std::string killIdleQuestion(std::int64_t idle) {
  return "End " + counted(idle, "idle session") + "?";
}

std::string killIdleHelp(std::int64_t limitMinutes) {
  return "End every session that has been waiting longer than " + formatLimit(limitMinutes) +
         ". They can be resumed later.";
}

namespace {

using Kind = RunningSession::Status::Kind;

std::string statusText(const RunningSession& session, std::optional<std::int64_t> idle) {
  switch (session.status.kind) {
    case Kind::busy: return "working";
    // Without a known idle time the text is just "idle", with no age.
    case Kind::idle: return idle ? "idle " + humanAge(*idle) : "idle";
    case Kind::unknown: return "status unknown";
    case Kind::other: return session.status.text;
  }
  return "status unknown";
}

SessionDot dot(Kind kind, bool overLimit) {
  switch (kind) {
    case Kind::busy: return {Hue::Green, 1};
    // Orange only for an idle session at or over the limit; unknown and other kinds are drawn at
    // 0.4 opacity.
    case Kind::idle: return {overLimit ? Hue::Orange : Hue::Secondary, 1};
    case Kind::unknown:
    case Kind::other: return {Hue::Secondary, 0.4};
  }
  return {Hue::Secondary, 0.4};
}

}  // namespace

RunningCardLook runningCardLook(const RunningSession& session, TimeStamp now, std::int64_t limitMinutes) {
  const std::optional<std::int64_t> idle = session.idleSeconds(now);
  RunningCardLook card;
  // No known idle time counts as -1, below any limit of 0 or more; with a 30-minute limit, idle
  // 1800 seconds is already over it.
  card.overLimit = idle.value_or(-1) >= limitMinutes * 60;
  card.status = statusText(session, idle);
  card.title = session.title.value_or(session.project);
  std::vector<std::string> parts;
  if (session.title) parts.push_back(session.project);
  parts.push_back(card.status);
  parts.push_back("open " + humanAge(session.process.age));
  parts.push_back(formatBytes(session.memory()));
  if (!session.procs.empty()) parts.push_back(decimal(session.procs.size()) + " in background");
  card.subtitle = joinSummary(parts);
  card.dot = dot(session.status.kind, card.overLimit);
  // Only idle sessions are ended on the first click; busy, unknown and other ones ask first.
  card.killAsks = session.status.kind != Kind::idle;
  return card;
}
