// The disk side of the store: the disk scan, which lists at once and then measures at most four
// items at a time beside one scratch search, the removal of one item, the list kept from the last
// scan, and the values derived from the list. The scan is coordinated from the main queue, so no
// worker ever waits for another.
#include "app/store.h"
#include "app/store_services.h"

#include "common/json.h"
#include "common/shortage.h"
#include "disk/disk_listing.h"
#include "platform/defaults.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

constexpr int kMeasuredAtOnce = 4;

}  // namespace

struct Store::DiskScan {
  Disk::Context context;
  std::vector<DiskItem> items;    // worktrees, then caches; sizes filled in as they come
  std::vector<DiskItem> scratch;  // the previous scratch items until the search returns
  std::size_t next = 0;           // the next item to measure
  int running = 0;                // children that have not reported yet
  // Why the listing, a measurement or the scratch search was cut short: the list is then not
  // kept as the last disk list, and the look counts as failed.
  std::optional<std::string> failure;

  std::vector<DiskItem> all() const {
    std::vector<DiskItem> shown = items;
    shown.insert(shown.end(), scratch.begin(), scratch.end());
    return shown;
  }
};

struct Store::Removed {
  DiskItem item;  // as the caller passed it
  Disk::RemovalOutcome outcome;
  std::uint64_t before = 0;  // measured just before the removal: the listed size may be stale
  std::uint64_t left = 0;
  Scan scan;  // the look the removal was checked against, shown unless a newer one is
};

void Store::refreshDisk() {
  if (m_diskScanning) {
    m_rereadDiskWhenDone = true;
    return;
  }
  publish(m_diskScanning, true);
  m_removedDuringScan.clear();
  const bool started = m_services->executor.detached(Priority::utility, [core = m_services->core, back = back()] {
    auto scan = std::make_shared<DiskScan>();
    scan->failure = cutShort([&] {
      scan->context = core.disk.context(core.look.observe());
      // Without a look nothing tells a busy worktree from a free one: the last list stays.
      if (!scan->context.failure) scan->items = worktreesAndCaches(core.disk, scan->context);
    });
    if (!scan->failure) scan->failure = scan->context.failure;
    back.post([scan](Store& store) { store.diskListed(scan); });
  });
  if (!started) {
    auto scan = std::make_shared<DiskScan>();
    scan->failure = shortage::kThread;
    diskListed(scan);
  }
}

// Shows the fresh list with the sizes the previous list had, then starts the measuring children.
void Store::diskListed(std::shared_ptr<DiskScan> scan) {
  if (scan->failure) {
    publish(m_lookFailure, scan->failure);
    diskScanEnded(false);
    return;
  }
  std::unordered_map<std::string, std::optional<std::uint64_t>> known;
  for (const DiskItem& item : m_disk) {
    known.try_emplace(item.id, item.bytes);
    if (item.kind == DiskItem::Kind::scratch) scan->scratch.push_back(item);
  }
  for (DiskItem& item : scan->items) {
    const auto found = known.find(item.id);
    item.bytes = found == known.end() ? std::nullopt : found->second;
  }
  m_diskScan = scan;
  show(scan->all());

  ++scan->running;
  const bool searching = m_services->executor.detached(
      Priority::utility, [&disk = m_services->core.disk, context = scan->context, back = back()] {
        std::vector<DiskItem> found;
        std::optional<std::string> failure = cutShort([&] { found = disk.scratch(context); });
        back.post([found = std::move(found), failure = std::move(failure)](Store& store) mutable {
          store.scratchFound(std::move(found), std::move(failure));
        });
      });
  if (!searching) partFailed(*scan, shortage::kThread);
  for (int started = 0; started < kMeasuredAtOnce; ++started) startNext();
  if (scan->running == 0) diskScanEnded(!scan->failure);
}

void Store::startNext() {
  DiskScan& scan = *m_diskScan;
  if (scan.next >= scan.items.size()) return;
  const DiskItem& item = scan.items[scan.next++];
  ++scan.running;
  const bool started = m_services->executor.detached(
      Priority::utility, [&disk = m_services->core.disk, id = item.id, paths = item.paths, back = back()] {
        std::optional<std::uint64_t> bytes;
        std::optional<std::string> failure = cutShort([&] { bytes = disk.measure(paths); });
        back.post([id, bytes, failure = std::move(failure)](Store& store) mutable {
          store.measured(id, bytes, std::move(failure));
        });
      });
  if (!started) partFailed(scan, shortage::kThread);
}

// A part of the scan that could not be done, or was cut short: nothing more is measured, and the
// items keep the sizes they had.
void Store::partFailed(DiskScan& scan, std::string reason) {
  --scan.running;
  scan.next = scan.items.size();
  if (!scan.failure) scan.failure = std::move(reason);
}

void Store::measured(const std::string& id, std::optional<std::uint64_t> bytes, std::optional<std::string> failure) {
  if (!m_diskScan) return;
  DiskScan& scan = *m_diskScan;
  if (failure) {
    partFailed(scan, std::move(*failure));
  } else {
    --scan.running;
    const auto item =
        std::find_if(scan.items.begin(), scan.items.end(), [&id](const DiskItem& each) { return each.id == id; });
    if (item != scan.items.end()) item->bytes = bytes;
    startNext();
    show(scan.all());
  }
  if (scan.running == 0) diskScanEnded(!scan.failure);
}

void Store::scratchFound(std::vector<DiskItem> scratch, std::optional<std::string> failure) {
  if (!m_diskScan) return;
  DiskScan& scan = *m_diskScan;
  if (failure) {
    partFailed(scan, std::move(*failure));
  } else {
    --scan.running;
    scan.scratch = std::move(scratch);
    show(scan.all());
  }
  if (scan.running == 0) diskScanEnded(!scan.failure);
}

void Store::diskScanEnded(bool read) {
  if (m_diskScan && m_diskScan->failure) publish(m_lookFailure, m_diskScan->failure);
  m_diskScan.reset();
  publish(m_diskScanning, false);
  if (read) publish(m_diskRead, std::optional<TimeStamp>(m_services->core.clock.now()));
  if (read && m_services->defaults) {
    // A list that cannot be stored exactly goes rather than come back with changed paths.
    if (std::optional<json::Value> list = encodeDiskItems(m_disk))
      m_services->defaults->set("diskItems", std::move(*list));
    else
      m_services->defaults->remove("diskItems");
  }
  if (m_rereadDiskWhenDone) {
    m_rereadDiskWhenDone = false;
    refreshDisk();
  }
}

void Store::show(const std::vector<DiskItem>& items) {
  std::vector<DiskItem> sorted;
  for (const DiskItem& item : items)
    if (m_removedDuringScan.count(item.id) == 0) sorted.push_back(item);
  Disk::sortForDisplay(sorted);
  animated([&] { publish(m_disk, std::move(sorted)); });
}

void Store::remove(const DiskItem& item) {
  if (m_removing.count(item.id) > 0) return;
  std::set<std::string> removing = m_removing;
  removing.insert(item.id);
  publish(m_removing, std::move(removing));
  publish(m_diskFailure, std::optional<DiskFailure>());
  const bool started = m_services->executor.detached(Priority::userInitiated, [core = m_services->core, item,
                                                                              looks = m_looks, back = back()] {
    Removed result = removal(core, *looks, item);
    back.post([result = std::move(result)](Store& store) mutable { store.removed(std::move(result)); });
  });
  if (!started) removed(unfinished(item, shortage::kThread, beginLook(m_services->core, *m_looks)));
}

Store::Removed Store::removal(const CoreServices& core, std::atomic<std::uint64_t>& looks, const DiskItem& item) {
  Removed result{item, {}, 0, 0, {}};
  bool tried = false;
  LookTime taken;
  const std::optional<std::string> shortage = cutShort([&] {
    result.before = core.disk.measure(item.paths);
    // The look is taken after the first measurement, so that the check sees this moment.
    taken = beginLook(core, looks);
    Observation observation = core.look.observe();
    result.outcome = core.disk.remove(item, core.disk.context(observation));
    tried = true;
    result.left = core.disk.measure(item.paths);
    result.scan = digest(core, std::move(observation), taken);
  });
  if (!shortage) return result;
  // Cut short before its look began, the failure stands in its place.
  if (taken.order == 0) taken = beginLook(core, looks);
  // Cut short after the removal went its way, only the look that follows failed.
  Removed cut = tried ? std::move(result) : unfinished(item, *shortage, taken);
  cut.scan = failedScan(*shortage, taken);
  return cut;
}

Store::Removed Store::unfinished(const DiskItem& item, const std::string& reason, LookTime taken) {
  Removed result{item, {}, 0, 0, failedScan(reason, taken)};
  result.outcome.reason = "Could not finish: " + reason;
  return result;
}

void Store::removed(Removed result) {
  const DiskItem& item = result.item;
  std::set<std::string> removing = m_removing;
  removing.erase(item.id);
  publish(m_removing, std::move(removing));
  const Disk::RemovalOutcome& outcome = result.outcome;
  if (outcome.reason) publish(m_diskFailure, std::optional<DiskFailure>(DiskFailure{item.id, *outcome.reason}));
  // An uncommitted worktree goes to the Trash, which frees nothing.
  if (item.state.kind != DiskItem::State::Case::uncommitted && result.before > result.left)
    publish(m_diskFreed, m_diskFreed + (result.before - result.left));

  // A refused removal keeps its row, with its reason under it, even when its folders measure
  // nothing: only a removal that went through may look like one.
  std::vector<DiskItem> disk = m_disk;
  if (result.left > 0 || outcome.reason) {
    const auto kept = std::find_if(disk.begin(), disk.end(), [&item](const DiskItem& each) { return each.id == item.id; });
    if (kept != disk.end() && result.left > 0) kept->bytes = result.left;
    if (kept != disk.end() && outcome.changedTo) kept->state = *outcome.changedTo;
  } else {
    m_removedDuringScan.insert(item.id);
    std::erase_if(disk, [&item](const DiskItem& each) { return each.id == item.id; });
  }
  animated([&] { publish(m_disk, std::move(disk)); });
  // The removal may have taken long: a look begun after its own may be shown already, and one
  // under way is shown when it ends only if it began later.
  publishScan(std::move(result.scan));
}

void Store::readDiskItems() {
  if (!m_services->defaults) return;
  if (const std::optional<json::Value> stored = m_services->defaults->get("diskItems"))
    decodeDiskItems(*stored, m_disk);  // all or nothing: an undecodable list leaves disk empty
}

std::vector<DiskItem> Store::diskListed(DiskItem::Kind kind) const {
  std::vector<DiskItem> items;
  for (const DiskItem& item : m_disk) {
    if (item.kind == kind && Disk::listed(item)) items.push_back(item);
  }
  return items;
}

std::uint64_t Store::diskRemovable() const {
  std::uint64_t bytes = 0;
  for (DiskItem::Kind kind : {DiskItem::Kind::worktree, DiskItem::Kind::scratch, DiskItem::Kind::cache})
    for (const DiskItem& item : diskListed(kind))
      if (item.state.kind != DiskItem::State::Case::busy) bytes += item.bytes.value_or(0);
  return bytes;
}
