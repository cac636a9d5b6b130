/*
 * Finds the scratch folders of ended sessions and turns them into removable disk items.
 * closedFolders walks the root through opened folder handles and keeps each session-named folder
 * that closedIn judges closed. grouped sums du's sizes per project. scratch then gives each
 * project of at least kOwnItem its own item, largest first, and merges the smaller ones into one
 * trailing item. isClosed runs the same closedIn test again just before a removal, taking the root
 * and the clock from the services.
 */
#include "disk/scratch.h"

#include "common/plain_path.h"
#include "common/text.h"
#include "discovery/session_info.h"
#include "disk/folder_names.h"
#include "platform/dir_listing.h"
#include "platform/files.h"

#include <algorithm>
#include <map>

namespace Disk {

namespace {

// A project whose closed folders total less than this, for example 5 MiB, gets no item of its own
// and goes into "scratch:rest".
constexpr std::uint64_t kOwnItem = 20 * 1024 * 1024;  // smaller projects share the rest item
constexpr std::chrono::seconds kClosedAfter{3600};

struct Kept {
  std::string path;
  std::string project;
};

struct Group {
  std::string project;
  std::vector<std::string> paths;
  std::uint64_t bytes = 0;
};

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The closed-session test below a root already checked.
bool closedIn(const std::string& root, const std::string& session, const std::string& project,
              const Context& context, std::chrono::system_clock::time_point now) {
  // A live session or an open project keeps its folder whatever its times say; this check needs no
  // file access, so it comes first.
  if (context.sessions.count(session) || context.projects.count(project)) return false;
  // The names may come from a stored item; each must stay one component below the root.
  if (!isPlainComponent(session) || !isPlainComponent(project)) return false;
  // A project or a session folder reached through a link would lead outside the root.
  const std::string folder = root + "/" + project + "/" + session;
  if (!platform::isRealFolder(root + "/" + project) || !platform::isRealFolder(folder)) return false;
  std::optional<std::chrono::system_clock::time_point> latest;
  // The newest modification time among the folder and its tasks and scratchpad subfolders; a path
  // with no time is skipped, and if none has one the folder is not closed.
  for (const std::string& path : {folder, folder + "/tasks", folder + "/scratchpad"})
    if (auto time = platform::modificationTime(path); time && (!latest || *time > *latest)) latest = time;
  // Strictly more than an hour: a folder last touched exactly 3600 seconds ago stays.
  return latest && now - *latest > kClosedAfter;
}

// Session folders of ended sessions, by project then by name. Links are never followed into a
// project folder, so every kept path lies inside the root.
std::vector<Kept> closedFolders(const std::string& root, const Context& context,
                                std::chrono::system_clock::time_point now) {
  std::vector<Kept> kept;
  auto rootFolder = platform::Folder::open(root);
  if (!rootFolder) return kept;
  for (const std::string& project : detail::sortedFolderNames(*rootFolder)) {
    // A project that is open now is skipped whole, so its session folders are never listed.
    if (!isPlainComponent(project) || context.projects.count(project)) continue;
    auto projectFolder = rootFolder->child(project);
    if (!projectFolder) continue;
    for (const std::string& session : detail::sortedFolderNames(*projectFolder))
      if (isSessionFolderName(session) && closedIn(root, session, project, context, now))
        kept.push_back({root + "/" + project + "/" + session, project});
  }
  return kept;
}

// Sized folders gathered per project, in the order their projects were first kept.
std::vector<Group> grouped(const std::vector<Kept>& kept, const Sizes& sizes) {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> index;
  for (const Kept& folder : kept) {
    // try_emplace returns the project's group index and appends an empty group the first time a
    // project is seen. Groups therefore keep the name order that closedFolders produced.
    auto [at, added] = index.try_emplace(folder.project, groups.size());
    if (added) groups.push_back({folder.project, {}, 0});
    Group& group = groups[at->second];
    group.paths.push_back(folder.path);
    // A path that du gave no size for still joins its group but adds no bytes.
    if (auto size = sizes.find(folder.path); size != sizes.end()) group.bytes += size->second;
  }
  return groups;
}

DiskItem item(std::string id, std::string title, std::vector<std::string> paths, std::uint64_t bytes) {
  DiskItem made;
  made.id = std::move(id);
  made.kind = DiskItem::Kind::scratch;
  made.title = std::move(title);
  made.detail = counted(paths.size(), "closed session");
  made.paths = std::move(paths);
  made.state = DiskItem::State::removable();
  made.bytes = bytes;
  return made;
}

}  // namespace

ScratchServices ScratchServices::real() {
  return {[] { return checkedScratchRoot(); }, [] { return Disk::home(); },
          [] { return std::chrono::system_clock::now(); }, realDu()};
}

bool isSessionFolderName(std::string_view name) {
  // Only a dash is checked before index 8 is excluded; hex digits are needed in the first eight
  // places, and after index 8 dashes are allowed anywhere.
  if (name.size() != 36 || name[8] != '-') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (i != 8 && !isHex(name[i]) && !(i > 8 && name[i] == '-')) return false;
  return true;
}

std::vector<DiskItem> scratch(const Context& context) { return scratch(context, ScratchServices::real()); }

std::vector<DiskItem> scratch(const Context& context, const ScratchServices& services) {
  const std::optional<std::string> root = services.root();
  if (!root) return {};
  const std::vector<Kept> kept = closedFolders(*root, context, services.now());
  std::vector<std::string> paths;
  for (const Kept& folder : kept) paths.push_back(folder.path);
  const std::vector<Group> groups = grouped(kept, measure(paths, services.du));

  const std::string home = services.home();
  std::vector<DiskItem> items;
  // Holds every group under kOwnItem, and restProjects counts how many projects went into it.
  Group rest;
  std::size_t restProjects = 0;
  for (const Group& group : groups) {
    if (group.bytes < kOwnItem) {
      rest.paths.insert(rest.paths.end(), group.paths.begin(), group.paths.end());
      rest.bytes += group.bytes;
      ++restProjects;
    } else {
      items.push_back(item("scratch:" + group.project, SessionInfo::projectName(group.project, home), group.paths,
                           group.bytes));
    }
  }
  // Every item here is made by item, which sets bytes. stable_sort keeps projects of equal size in
  // their name order.
  std::stable_sort(items.begin(), items.end(), [](const DiskItem& a, const DiskItem& b) { return *a.bytes > *b.bytes; });
  // No rest item is made when the small projects hold zero bytes. Its title is the count of small
  // projects, or "All projects" when no project got its own item.
  if (rest.bytes > 0) {
    std::string title = items.empty() ? "All projects" : counted(restProjects, "other project");
    items.push_back(item("scratch:rest", std::move(title), std::move(rest.paths), rest.bytes));
  }
  return items;
}

bool isClosed(const std::string& session, const std::string& project, const Context& context) {
  return isClosed(session, project, context, ScratchServices::real());
}

bool isClosed(const std::string& session, const std::string& project, const Context& context,
              const ScratchServices& services) {
  // With no scratch root, no session counts as closed.
  const std::optional<std::string> root = services.root();
  return root && closedIn(*root, session, project, context, services.now());
}

}  // namespace Disk
