// "--disk" and "--remove": what sessions left on disk, measured, one tab-separated line per item,
// and the removal of one worktree or scratch item by the identifier that "--disk" printed.
#include "app/cli_words.h"

#include "common/format.h"
#include "common/shortage.h"
#include "common/utf8.h"
#include "disk/disk_listing.h"

#include <algorithm>

namespace {

std::string kindName(DiskItem::Kind kind) {
  switch (kind) {
    case DiskItem::Kind::worktree: return "worktree";
    case DiskItem::Kind::scratch: return "scratch";
    case DiskItem::Kind::cache: return "cache";
  }
  return "?";
}

std::string stateText(const DiskItem::State& state) {
  switch (state.kind) {
    case DiskItem::State::Case::removable: return "removable";
    case DiskItem::State::Case::uncommitted: return "uncommitted, to the Trash";
    case DiskItem::State::Case::busy: return "in use: " + CLI::detail::shown(state.reason);
  }
  return "?";
}

// Titles, paths and reasons come from outside: each is printed in its shown form. The identifier
// is escaped instead, so that "--remove" can be handed exactly what was printed.
std::string itemLine(const DiskItem& item) {
  using CLI::detail::shown;
  return kindName(item.kind) + "\t" + formatBytes(item.bytes.value_or(0)) + "\t" + shown(item.title) + "\t" +
         shown(item.detail) + "\t" + stateText(item.state) + "\t" + escapeControls(item.id);
}

// The items that an operand names: by the identifier as "--disk" printed it, or by the identifier
// itself (a path as it stands) where the two differ.
std::vector<DiskItem> named(std::vector<DiskItem> items, const std::string& operand) {
  std::vector<DiskItem> found;
  for (DiskItem& item : items) {
    const bool same = std::any_of(found.begin(), found.end(), [&](const DiskItem& kept) { return kept.id == item.id; });
    if (!same && (escapeControls(item.id) == operand || item.id == operand)) found.push_back(std::move(item));
  }
  return found;
}

}  // namespace

namespace CLI::detail {

int disk(std::ostream& out, std::ostream& err, const CLI::Services& services) {
  DiskCleanup& disk = services.core.disk;
  const Disk::Context context = disk.context(services.core.look.observe());
  // Busy or free cannot be told without the look: nothing is listed rather than listed wrongly.
  if (context.failure) return lookFailed(err, *context.failure);
  std::vector<DiskItem> items;
  // A look cut short would print a shorter list, or sizes and states it guessed.
  const std::optional<std::string> shortage = cutShort([&] {
    items = worktreesAndCaches(disk, context);
    // One at a time, in list order: the command line has nothing else to do meanwhile.
    for (DiskItem& item : items) item.bytes = disk.measure(item.paths);
    std::vector<DiskItem> scratch = disk.scratch(context);
    items.insert(items.end(), scratch.begin(), scratch.end());
  });
  if (shortage) return diskLookFailed(err, *shortage);

  for (const DiskItem& item : items)
    if (Disk::listed(item)) line(out, itemLine(item));
  return 0;
}

int remove(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CLI::Services& services) {
  DiskCleanup& disk = services.core.disk;
  const Disk::Context context = disk.context(services.core.look.observe());
  if (context.failure) return lookFailed(err, *context.failure);
  std::vector<DiskItem> found;
  const std::optional<std::string> shortage = cutShort([&] {
    if (const std::optional<std::string> operand = soleOperand(arguments)) {
      // Worktrees are searched before scratch items; the scratch search (which runs du) only when
      // no worktree is named. A worktree's identifier is its absolute path and a scratch item's
      // begins "scratch:", in both forms, so no operand names one of each.
      found = named(disk.worktrees(context), *operand);
      if (found.empty()) found = named(disk.scratch(context), *operand);
    }
  });
  if (shortage) return diskLookFailed(err, *shortage);
  if (found.size() > 1) {
    // One item's printed identifier is another's own: either could be the one meant.
    line(out, "names more than one item of --disk: " + operands(arguments));
    return 1;
  }
  if (found.empty()) {
    line(out, "not a worktree or scratch item of --disk: " + operands(arguments));
    return 1;
  }
  const DiskItem& item = found.front();
  std::optional<std::string> reason;
  if (const auto cut = cutShort([&] { reason = disk.remove(item, context).reason; })) reason = *cut;
  line(out, shown(reason ? "not removed: " + *reason : "removed " + item.title));
  return 0;
}

}  // namespace CLI::detail
