#pragma once
// The texts of the panel's frame, from plain numbers: counts with their nouns from counted()
// (common/text.h), fields joined by the summary separator (panel/panel_text.h). Independent of
// the locale.
#include <cstdint>
#include <string>
#include <vector>

class Store;
struct SessionGroup;

// The header's line under the product name: the count, then where the leftovers came from.
std::string summaryText(std::int64_t processes, std::int64_t sessions, std::uint64_t bytes);
// Its first part alone ("3 leftover processes", "All clean") and the rest after it ("from 1 closed
// session  ·  412 MB", empty when there are none).
std::string leftoverCountText(std::int64_t processes);
std::string leftoverOriginText(std::int64_t processes, std::int64_t sessions, std::uint64_t bytes);
// The same for the store's leftovers now.
std::string leftoverSummary(const Store& store);
// The header's line for the store now: the leftovers, or, until a look has succeeded, that none
// could be made.
std::string headerSummary(const Store& store);
// Closed sessions among leftover groups: one session in several worktrees counts once.
std::int64_t closedSessions(const std::vector<SessionGroup>& orphans);
// The footer's status after kills, while the freed banner lasts.
std::string freedText(std::uint64_t bytes, std::int64_t count);
// The footer's status after a finished scan, counting on from it.
std::string updatedText(std::int64_t secondsAgo);
// The footer's status while the last look at the processes failed, in place of "Updated …".
std::string lookFailedText(const std::string& reason);
// The tray's tooltip line in that state, and its words before the reason.
std::string lookFailedToolTip(const std::string& reason);
// Until a look has succeeded, also the header's line and the empty pages' title, in place of the
// texts that would say that nothing is left.
std::string lookFailedHeadline();
// Those pages' detail then: the reason, then that what the page lists (in plural, capitalised)
// shows once a look succeeds.
std::string unseenDetail(const std::string& reason, const std::string& listed);
// Seconds as a self-updating relative time: "5 sec", "2 min, 5 sec", "1 hr, 3 min", "2 days, 1 hr".
std::string relativeTime(std::int64_t seconds);
// The tooltip of "Kill all leftovers", with the number of protected leftovers it skips.
std::string killAllHelp(std::int64_t protectedCount);
// The question that confirms killing all leftovers.
std::string killQuestion(std::int64_t processes, std::uint64_t bytes);
std::string updateTitle(const std::string& version);
