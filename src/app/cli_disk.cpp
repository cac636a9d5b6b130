// "--disk" and "--remove": what sessions left on disk, measured, one tab-separated line per item,
// and the removal of one worktree or scratch item by the identifier that "--disk" printed.
#include "app/cli_words.h"

#include "common/format.h"
#include "common/utf8.h"
#include "disk/disk_listing.h"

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
    case DiskItem::State::Case::busy: return "in use: " + controlsAsSpaces(state.reason);
  }
  return "?";
}

// Titles, paths and reasons come from outside; controlsAsSpaces keeps each on its one line. The
// identifier is escaped instead, so that "--remove" can be handed exactly what was printed.
std::string itemLine(const DiskItem& item) {
  return kindName(item.kind) + "\t" + formatBytes(item.bytes.value_or(0)) + "\t" + controlsAsSpaces(item.title) +
         "\t" + controlsAsSpaces(item.detail) + "\t" + stateText(item.state) + "\t" + escapeControls(item.id);
}

// Matched by the printed form alone: a raw identifier that happened to equal another item's
// printed one must not stand in for it.
std::optional<DiskItem> findIn(std::vector<DiskItem> items, const std::string& printed) {
  for (DiskItem& item : items)
    if (escapeControls(item.id) == printed) return std::move(item);
  return std::nullopt;
}

}  // namespace

namespace CLI::detail {

int disk(std::ostream& out, std::ostream& err, const CLI::Services& services) {
  const CoreServices& core = services.core;
  const Disk::Context context = core.context(core.observe());
  // Busy or free cannot be told without the look: nothing is listed rather than listed wrongly.
  if (context.failure) return lookFailed(err, *context.failure);
  std::vector<DiskItem> items = worktreesAndCaches(core, context);
  // One at a time, in list order: the command line has nothing else to do meanwhile.
  for (DiskItem& item : items) item.bytes = core.measure(item.paths);
  std::vector<DiskItem> scratch = core.scratch(context);
  items.insert(items.end(), scratch.begin(), scratch.end());

  for (const DiskItem& item : items)
    if (Disk::listed(item)) line(out, itemLine(item));
  return 0;
}

int remove(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CLI::Services& services) {
  const CoreServices& core = services.core;
  const Disk::Context context = core.context(core.observe());
  if (context.failure) return lookFailed(err, *context.failure);
  std::optional<DiskItem> item;
  if (const std::optional<std::string> id = soleOperand(arguments)) {
    // Worktrees are searched before scratch items; the scratch search (which runs du) only when
    // no worktree has the identifier.
    item = findIn(core.worktrees(context), *id);
    if (!item) item = findIn(core.scratch(context), *id);
  }
  if (!item) {
    line(out, "not a worktree or scratch item of --disk: " + operands(arguments));
    return 1;
  }
  const std::optional<std::string> reason = core.remove(*item, context).reason;
  line(out, controlsAsSpaces(reason ? "not removed: " + *reason : "removed " + item->title));
  return 0;
}

}  // namespace CLI::detail
