/*
 * Builds the panel frame's English texts from counts, byte totals, seconds and reasons. Nouns get
 * their number from counted(), and fields are joined by kSummarySeparator. The leftover and header
 * summaries read the store, and every other function here works only on its arguments.
 */
#include "panel/frame_texts.h"

#include <set>

#include "app/store.h"
#include "common/format.h"
#include "common/text.h"
#include "panel/panel_text.h"

std::string summaryText(std::int64_t processes, std::int64_t sessions, std::uint64_t bytes) {
  // Zero processes gives "All clean" alone, with no origin part.
  if (processes == 0) return leftoverCountText(processes);
  return leftoverCountText(processes) + " " + leftoverOriginText(processes, sessions, bytes);
}

std::string leftoverCountText(std::int64_t processes) {
  if (processes == 0) return "All clean";
  return counted(processes, "leftover process", "leftover processes");
}

std::string leftoverOriginText(std::int64_t processes, std::int64_t sessions, std::uint64_t bytes) {
  if (processes == 0) return {};
  return "from " + counted(sessions, "closed session") + std::string(kSummarySeparator) + formatBytes(bytes);
}

std::string leftoverSummary(const Store& store) {
  return summaryText(store.orphanCount(), closedSessions(store.orphans()), store.orphanMemory());
}

std::string headerSummary(const Store& store) {
  // A failed first look replaces the whole summary.
  return store.firstLookFailure() ? lookFailedHeadline() : leftoverSummary(store);
}

std::int64_t closedSessions(const std::vector<SessionGroup>& orphans) {
  // Session IDs are deduplicated, so two groups from one session count as 1.
  std::set<std::string> sessions;
  for (const SessionGroup& group : orphans) sessions.insert(group.sessionID);
  return static_cast<std::int64_t>(sessions.size());
}

std::string freedText(std::uint64_t bytes, std::int64_t count) {
  return "Freed " + formatBytes(bytes) + std::string(kSummarySeparator) + counted(count, "process", "processes") + " killed";
}

std::string updatedText(std::int64_t secondsAgo) {
  return "Updated " + relativeTime(secondsAgo) + " ago";
}

std::string lookFailedText(const std::string& reason) {
  return "Could not look: " + reason;
}

std::string lookFailedToolTip(const std::string& reason) {
  return lookFailedHeadline() + ": " + reason;
}

std::string lookFailedHeadline() {
  return "Could not look at the processes";
}

std::string unseenDetail(const std::string& reason, const std::string& listed) {
  std::string sentence = reason;
  // Reasons are written to follow a colon; here one starts a sentence.
  if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z')
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
  if (!sentence.ends_with('.')) sentence += '.';
  return sentence + " " + listed + " show up here once a look succeeds.";
}

std::string relativeTime(std::int64_t seconds) {
  // A negative gap, with now before the last scan, reads as 0.
  if (seconds < 0) seconds = 0;
  struct Unit {
    std::int64_t seconds;
    const char* singular;
    const char* plural;
  };
  // The units run from largest to smallest. The loop stops before seconds because each unit needs
  // a smaller next one for its remainder.
  static constexpr Unit kUnits[] = {{86400, "day", "days"}, {3600, "hr", "hr"}, {60, "min", "min"}, {1, "sec", "sec"}};
  for (std::size_t i = 0; i + 1 < std::size(kUnits); ++i) {
    const Unit& unit = kUnits[i];
    if (seconds < unit.seconds) continue;
    // Only the next smaller unit is added. 3725 gives 1 hr with rest 125 / 60 = 2, so "1 hr, 2
    // min", and the leftover seconds are dropped.
    const std::int64_t whole = seconds / unit.seconds;
    const Unit& next = kUnits[i + 1];
    const std::int64_t rest = seconds % unit.seconds / next.seconds;
    std::string text = counted(whole, unit.singular, unit.plural);
    return rest == 0 ? text : text + ", " + counted(rest, next.singular, next.plural);
  }
  // This case covers anything under a minute, including 0.
  return counted(seconds, "sec", "sec");
}

std::string killAllHelp(std::int64_t protectedCount) {
  // With nothing protected, or a count below zero, the tooltip gives the general text.
  if (protectedCount < 1) return "Kills every leftover process";
  return counted(protectedCount, "protected process is", "protected processes are") + " skipped";
}

std::string killQuestion(std::int64_t processes, std::uint64_t bytes) {
  return "Kill " + counted(processes, "process", "processes") + " and free " + formatBytes(bytes) + "?";
}

std::string updateTitle(const std::string& version) {
  return "tavlin " + version + " is ready";
}
