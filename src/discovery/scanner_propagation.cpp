// Owners spread along the process tree: up to hidden parents, down to unattributed children.
#include "discovery/scan_tables.h"

#include <unordered_set>

namespace scanning {
namespace {

// Caps the number of up-then-down rounds; each round can extend the owners the other pass just
// gave.
constexpr int kRounds = 5;

// A hidden parent takes its child's owner, and so on up to the first process that cannot.
bool upPass(const Fallbacks& context, Attribution& attribution) {
  const Tables& tables = context.tables;
  bool changed = false;
  // A snapshot, so this pass starts only from the pids that were attributed before it began.
  const std::vector<std::int32_t> starts = attribution.found;
  for (std::int32_t pid : starts) {
    const Owner owner = attribution.owners.at(pid);
    for (std::int32_t current = pid;;) {
      const std::int32_t* up = tables.parent(current);
      if (!up) break;
      std::int32_t q = *up;
      // The climb stops at pid 0 or 1, at this process, at a claude, at an attributed pid, at a
      // pid that is not hidden, or at one without a command line.
      if (q < 2 || q == context.ownPid || tables.namedClaude(q) || attribution.has(q) ||
          !attribution.hiddenPids.contains(q) || !tables.commandLines.contains(q))
        break;
      attribution.attribute(q, owner);
      changed = true;
      current = q;
    }
  }
  return changed;
}

// A pid with no process group differs from one that has a group; two pids without a group count as
// the same.
bool groupsDiffer(const Tables& tables, std::int32_t a, std::int32_t b) {
  auto first = tables.processGroups.find(a);
  auto second = tables.processGroups.find(b);
  bool hasFirst = first != tables.processGroups.end();
  bool hasSecond = second != tables.processGroups.end();
  if (hasFirst != hasSecond) return true;
  return hasFirst && first->second != second->second;
}

// The owner that candidate c gets from its ancestors, if any.
std::optional<Owner> inherited(const Fallbacks& context, const Attribution& attribution,
                               std::int32_t c) {
  const Tables& tables = context.tables;
  std::unordered_set<std::int32_t> visited;
  for (std::int32_t current = c;;) {
    const std::int32_t* up = tables.parent(current);
    // Stops at a loop, at a missing parent, or when the parent is this process.
    if (!up || !visited.insert(current).second || *up == context.ownPid) return std::nullopt;
    std::int32_t a = *up;
    // The nearest claude ancestor decides. Only a hidden candidate in another process group than
    // that claude gets the claude's session, as a live owner, and only when the session is known.
    if (tables.namedClaude(a)) {
      auto session = context.claudeSessions.find(a);
      if (attribution.hiddenPids.contains(c) && groupsDiffer(tables, c, a) &&
          session != context.claudeSessions.end())
        return Owner{session->second, true};
      return std::nullopt;
    }
    // Otherwise the nearest attributed ancestor hands down its owner.
    if (auto owner = attribution.owners.find(a); owner != attribution.owners.end())
      return owner->second;
    if (a <= 1) return std::nullopt;
    current = a;
  }
}

bool downPass(const Fallbacks& context, Attribution& attribution) {
  bool changed = false;
  for (std::int32_t c : context.candidates) {
    if (c < 2 || attribution.has(c)) continue;
    if (auto owner = inherited(context, attribution, c)) {
      attribution.attribute(c, std::move(*owner));
      changed = true;
    }
  }
  return changed;
}

}  // namespace

void propagate(const Fallbacks& context, Attribution& attribution) {
  for (int round = 0; round < kRounds; ++round) {
    bool changed = false;
    if (!attribution.found.empty()) changed = upPass(context, attribution);
    // downPass is called before the ||, so it runs even when the up pass already changed
    // something.
    if (!context.candidates.empty()) changed = downPass(context, attribution) || changed;
    if (!changed) break;
  }
}

}  // namespace scanning
