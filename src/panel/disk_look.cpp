/*
 * Turns a disk item and the tab's flags into the words, sizes and choices the Disk tab's rows and
 * summary show, as plain functions that keep no state apart from the fixed section list. Each row
 * asks diskAction which control to show and diskUnderLine which line goes under it. Both rank the
 * same flags, so a removal in progress wins over a busy item, which wins over a pending
 * confirmation.
 */
#include "panel/disk_look.h"

#include "common/format.h"

namespace {

using Case = DiskItem::State::Case;

constexpr const char* kEllipsis = "\u2026";

}  // namespace

DiskLabels diskLabels(const DiskItem& item) {
  switch (item.kind) {
    case DiskItem::Kind::worktree:
      if (item.state.kind == Case::uncommitted)
        return {"Trash", "Move to Trash",
                "The folder goes to the Trash with everything in it. Its branch and its commits stay."};
      return {"Remove", "Remove it", "The folder is deleted. Its branch and its commits stay."};
    case DiskItem::Kind::scratch:
      return {"Delete", "Delete them", "Deleted for good. The conversations themselves are kept elsewhere and stay."};
    case DiskItem::Kind::cache:
      // A cache item may carry its own note for the confirmation; without one the stock warning
      // shows.
      return {"Clear", "Clear it", item.note.value_or("Deleted for good.")};
  }
  // Reached only for a kind value outside the three cases; every label then comes back empty.
  return {};
}

const std::vector<DiskSectionLook>& diskSections() {
  static const std::vector<DiskSectionLook> sections{
      {DiskItem::Kind::worktree, "WORKTREES",
       "Git worktrees Claude Code made for its agents. Removing one keeps its branch and its commits."},
      {DiskItem::Kind::scratch, "SCRATCH FILES", "Temporary files and command output of sessions that are closed."},
      {DiskItem::Kind::cache, "CACHES", "Downloads that developer tools fetch again when they need them."},
  };
  return sections;
}

bool diskNeedsReread(const std::optional<TimeStamp>& diskRead, TimeStamp now) {
  // True when nothing has been read yet, or the last read is more than 600 seconds old; at exactly
  // 600 seconds it still counts as fresh.
  return !diskRead || now - *diskRead > kDiskRereadAfter;
}

std::string diskSummaryTitle(bool listEmpty, std::uint64_t removable, bool scanning) {
  if (listEmpty) return scanning ? "Looking\u2026" : "Nothing to clean up";
  if (removable == 0) return scanning ? "Measuring\u2026" : "Nothing to clean up";
  // While a scan runs the title reads "At least " then the formatted amount then " can be freed";
  // once it ends the prefix goes.
  return (scanning ? "At least " : "") + formatBytes(removable) + " can be freed";
}

std::string diskSummaryDetail(std::uint64_t freed) {
  if (freed == 0) return "Nothing is removed without a click.";
  return "Freed " + formatBytes(freed) + " so far. Nothing is removed without a click.";
}

std::string diskSectionTotal(const std::vector<DiskItem>& items) {
  bool known = false;
  std::uint64_t total = 0;
  for (const DiskItem& item : items) {
    // Items not yet measured are skipped, so sizes of 3 bytes and unknown total 3 bytes; the
    // ellipsis shows only while no item has a size.
    if (!item.bytes) continue;
    known = true;
    total += *item.bytes;
  }
  return known ? formatBytes(total) : kEllipsis;
}

std::string diskSizeText(const std::optional<std::uint64_t>& bytes) {
  return bytes ? formatBytes(*bytes) : kEllipsis;
}

bool diskItemLarge(const std::optional<std::uint64_t>& bytes) {
  return bytes && *bytes >= kLargeDiskItemBytes;
}

DiskAction diskAction(const DiskItem& item, bool removing, bool confirming) {
  if (removing) return DiskAction::spinner;
  if (item.state.kind == Case::busy) return DiskAction::lock;
  return confirming ? DiskAction::confirm : DiskAction::button;
}

std::optional<UnderLine> diskUnderLine(const DiskItem& item, const std::optional<std::string>& failure,
                                       bool confirming) {
  if (failure) return UnderLine{*failure, Hue::Red};
  if (item.state.kind == Case::busy) return UnderLine{item.state.reason + ".", Hue::Secondary};
  if (confirming) return UnderLine{diskLabels(item).confirmation, Hue::Primary};
  if (item.kind == DiskItem::Kind::worktree && item.state.kind == Case::uncommitted)
    return UnderLine{"Has changes that were never committed.", Hue::Orange};
  return std::nullopt;
}
