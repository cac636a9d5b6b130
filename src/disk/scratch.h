#pragma once
// The scratch folders that Claude Code keeps per session under <scratch root>/<project>/<session>,
// and which of them belong to sessions that have ended and can go.
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/du.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Disk {

// What the scratch search reads from outside, so tests can give it their own folders and clock.
struct ScratchServices {
  std::function<std::optional<std::string>()> root;  // the checked scratch root; absent: none
  std::function<std::string()> home;                 // for the projects' display names
  std::function<std::chrono::system_clock::time_point()> now;
  DuRunner du;

  static ScratchServices real();
};

// A session folder's whole name: eight hexadecimal digits, a dash, then 27 hexadecimal digits or
// dashes (a session ID).
bool isSessionFolderName(std::string_view name);

// One item per project whose ended sessions hold at least 20 MiB, largest first, then one item
// for all smaller projects; every item sized. Blocking; runs du.
std::vector<DiskItem> scratch(const Context& context);
std::vector<DiskItem> scratch(const Context& context, const ScratchServices& services);

// Whether the session's folder in the project may go: no live session or open project uses it
// and nothing looked at in it changed for more than an hour. Asked again just before a removal.
bool isClosed(const std::string& session, const std::string& project, const Context& context);
bool isClosed(const std::string& session, const std::string& project, const Context& context,
              const ScratchServices& services);

}  // namespace Disk
