/*
 * Derives a group card's texts and the processes its Kill button counts. sessionCardLook walks the
 * group's processes once, summing memory over all of them and keeping the unprotected ones in
 * their order; freedTitle and freedDetail word the empty page shown right after a kill.
 */
#include "panel/session_card_look.h"

#include "common/format.h"
#include "common/text.h"
#include "panel/panel_text.h"

SessionCardLook sessionCardLook(const SessionGroup& group, const std::function<bool(const Proc&)>& isProtected) {
  SessionCardLook card;
  card.title = group.title.value_or(group.project);
  std::vector<std::string> parts;
  // The project joins the summary only when a title takes the title's place; an untitled group's
  // summary starts with the session ID's first 8 characters.
  if (group.title) parts.push_back(group.project);
  parts.push_back(firstCharacters(group.sessionID, 8));
  parts.push_back(counted(group.procs.size(), "process", "processes"));
  std::uint64_t memory = 0;
  for (const Proc& proc : group.procs) {
    memory += proc.memory;
    // Memory counts every process, protected or not, while killable skips protected ones, so "Kill
    // 2" can stand beside a summary of 3 processes.
    if (!isProtected(proc)) card.killable.push_back(proc);
  }
  parts.push_back(formatBytes(memory));
  card.subtitle = joinSummary(parts);
  card.killLabel = "Kill " + decimal(card.killable.size());
  card.killHelp = group.worktree ? "Kill every process this session left in this worktree, except protected ones"
                                 : "Kill every process of this session, except protected ones";
  return card;
}

std::string freedTitle(std::uint64_t bytes) {
  return "Freed " + formatBytes(bytes);
}

std::string freedDetail(std::int64_t count) {
  return counted(count, "process", "processes") + " killed. Nothing left running.";
}
