#include "disk/removal.h"

#include "common/plain_path.h"
#include "disk/caches.h"
#include "disk/git.h"
#include "disk/worktree_removal.h"
#include "platform/files.h"

#include <string_view>

namespace Disk {

namespace {

constexpr std::string_view kCachePrefix = "cache:";

// The project and session of a path that is exactly <root>/<project>/<session folder>.
struct SessionFolder {
  std::string project;
  std::string session;
};

std::optional<SessionFolder> sessionFolder(const std::string& path, const std::optional<std::string>& root) {
  if (!root || !isPlainAbsolute(path) || path.size() <= root->size() + 1 || path.compare(0, root->size(), *root) != 0 ||
      path[root->size()] != '/')
    return std::nullopt;
  const std::string rest = path.substr(root->size() + 1);
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos || rest.find('/', slash + 1) != std::string::npos) return std::nullopt;
  SessionFolder folder{rest.substr(0, slash), rest.substr(slash + 1)};
  if (!isSessionFolderName(folder.session)) return std::nullopt;
  return folder;
}

// A path the item names that is not one the removal may take is refused, never passed over.
std::string refused(const std::string& path, const Deletion& deletion, const std::string& why) {
  return refusal(path, deletion).value_or(refusal(path, why));
}

// A link put in place of the project or the session folder since the listing.
bool linkOnTheWay(const std::string& root, const SessionFolder& folder) {
  const std::string project = root + "/" + folder.project;
  return !platform::readLink(project).empty() || !platform::readLink(project + "/" + folder.session).empty();
}

// Only the folders whose sessions are still closed go; one that came back stays.
std::optional<std::string> removeScratch(const DiskItem& item, const Context& context,
                                         const RemovalServices& services) {
  std::optional<std::string> first;
  std::vector<std::string> closed;
  for (const std::string& path : item.paths) {
    auto folder = sessionFolder(path, services.deletion.scratchRoot);
    if (!folder && !first) first = refused(path, services.deletion, "it is not a session folder in the scratch root");
    if (!folder) continue;
    if (isClosed(folder->session, folder->project, context, services.scratch))
      closed.push_back(path);
    else if (linkOnTheWay(*services.deletion.scratchRoot, *folder) && !first)
      first = refusal(path, "a symbolic link is on the way to it");
  }
  auto failure = deletePaths(closed, services.deletion);
  return first ? first : failure;
}

// Whether path is a candidate folder of the cache the item's ID names.
bool isCacheFolder(const std::string& path, const DiskItem& item, const std::string& home) {
  if (item.id.compare(0, kCachePrefix.size(), kCachePrefix) != 0) return false;
  const std::string name = item.id.substr(kCachePrefix.size());
  for (const Cache& cache : caches())
    if (cache.name == name)
      for (const std::string& relative : cache.paths)
        if (path == home + "/" + relative) return true;
  return false;
}

// Only the candidate folders of the cache the ID names; nothing else the item lists.
std::optional<std::string> removeCache(const DiskItem& item, const RemovalServices& services) {
  std::optional<std::string> first;
  std::vector<std::string> folders;
  for (const std::string& path : item.paths) {
    if (!isCacheFolder(path, item, services.deletion.home)) {
      if (!first) first = refused(path, services.deletion, "it is not a folder of that cache");
    } else if (!platform::isRealFolder(path)) {
      // Gone since the listing is fine; a link in its place is not the folder that was listed.
      if (platform::exists(path) && !first) first = refusal(path, "it is no longer a folder");
    } else {
      folders.push_back(path);
    }
  }
  auto failure = deletePaths(folders, services.deletion);
  return first ? first : failure;
}

}  // namespace

RemovalServices RemovalServices::real() {
  return {Deletion::real(), ScratchServices::real(), platform::userTrash(home()), Git::path(), {}};
}

std::optional<std::string> remove(const DiskItem& item, const Context& context, const RemovalServices& services) {
  return removeItem(item, context, services).reason;
}

RemovalOutcome removeItem(const DiskItem& item, const Context& context) {
  return removeItem(item, context, RemovalServices::real());
}

RemovalOutcome removeItem(const DiskItem& item, const Context& context, const RemovalServices& services) {
  // Without a look at the processes nothing tells a worktree or scratch folder in use from a free one.
  if (context.failure && item.kind != DiskItem::Kind::cache)
    return {"Could not check what is in use: " + *context.failure};
  switch (item.kind) {
    case DiskItem::Kind::worktree:
      return removeWorktree(item, context, services);
    case DiskItem::Kind::scratch:
      return {removeScratch(item, context, services)};
    case DiskItem::Kind::cache:
      return {removeCache(item, services)};
  }
  return {};
}

}  // namespace Disk
