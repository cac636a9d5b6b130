#include "disk/caches.h"

#include "disk/disk_context.h"
#include "platform/files.h"

namespace Disk {

const std::vector<Cache>& caches() {
  // The Linux folders follow each tool's own, so a home shared with another system lists both.
  static const std::vector<Cache> table = {
      {"Gradle caches", {".gradle/caches"}, "Gradle downloads its dependencies again on the next build."},
      {"pnpm store",
       {"Library/pnpm/store", "Library/Caches/pnpm", ".local/share/pnpm/store", ".cache/pnpm"},
       "Projects keep working. pnpm downloads packages again on the next install."},
      {"Yarn cache",
       {".yarn/berry/cache", "Library/Caches/Yarn", ".cache/yarn"},
       "Yarn downloads packages again on the next install."},
      {"npm cache", {".npm/_cacache"}, "npm downloads packages again on the next install."},
      {"Bun cache", {".bun/install/cache"}, "Bun downloads packages again on the next install."},
      {"Xcode DerivedData",
       {"Library/Developer/Xcode/DerivedData"},
       "Xcode builds every project from scratch the next time."},
      {"CocoaPods cache", {"Library/Caches/CocoaPods"}, "CocoaPods downloads pods again on the next install."},
      {"Homebrew downloads",
       {"Library/Caches/Homebrew", ".cache/Homebrew"},
       "Installed packages stay. Only the downloaded installers go."},
      {"pip cache", {"Library/Caches/pip", ".cache/pip"}, "pip downloads packages again on the next install."},
      {"uv cache", {".cache/uv"}, "uv downloads packages again on the next install."},
      {"Cargo registry", {".cargo/registry"}, "Cargo downloads crates again on the next build."},
      {"Go build cache",
       {"Library/Caches/go-build", ".cache/go-build"},
       "Go compiles everything again on the next build."},
      {"Electron downloads",
       {"Library/Caches/electron", ".cache/electron"},
       "Electron is downloaded again when a project installs it."},
  };
  return table;
}

std::vector<DiskItem> cachesFound() { return cachesFound(home()); }

std::vector<DiskItem> cachesFound(const std::string& home) {
  std::vector<DiskItem> items;
  // Without a usable home the candidates would name folders at the top of the file system, which
  // removal refuses anyway.
  if (home.empty() || home == "/") return items;
  for (const Cache& cache : caches()) {
    DiskItem item;
    for (const std::string& relative : cache.paths) {
      std::string path = home + "/" + relative;
      // A link is never an item: removing it would take the link and leave what it holds.
      if (!platform::isRealFolder(path)) continue;
      item.detail.append(item.paths.empty() ? "~/" : ", ~/").append(relative);
      item.paths.push_back(std::move(path));
    }
    if (item.paths.empty()) continue;
    item.id = "cache:" + cache.name;
    item.kind = DiskItem::Kind::cache;
    item.title = cache.name;
    item.state = DiskItem::State::removable();
    item.note = cache.note;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace Disk
