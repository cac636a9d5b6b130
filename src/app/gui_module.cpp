/*
 * Finds and loads the GUI module. The candidate paths come from the executable's folder, and
 * loading tries them in order, skipping those that do not exist; the first that does exist decides
 * the outcome, so a load failure, a missing table or a wrong version there ends the search without
 * trying the next. Every failure is one line that begins "cannot start the tray application:".
 */
#include "app/gui_module.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/shared_library.h"

namespace {

LoadedGuiModule failed(std::string why) {
  return {nullptr, "cannot start the tray application: " + std::move(why)};
}

}  // namespace

std::vector<std::string> guiModuleCandidates(const std::string& executable, const std::string& installedFolder) {
  const auto slash = executable.rfind('/');
  // A path with no slash gives no candidates, which loadGuiModule reports as not knowing where the
  // program lies.
  if (slash == std::string::npos) return {};
  const std::string folder = executable.substr(0, slash);
  std::vector<std::string> candidates{folder + "/" + kGuiModuleFile};
  if (!installedFolder.empty())
    candidates.push_back(
        std::filesystem::path(folder + "/" + installedFolder + "/" + kGuiModuleFile).lexically_normal().string());
  return candidates;
}

LoadedGuiModule loadGuiModule(const std::string& executable, const std::string& installedFolder) {
  const std::vector<std::string> candidates = guiModuleCandidates(executable, installedFolder);
  if (candidates.empty()) return failed("the program cannot tell where it lies, so it cannot find its module");
  for (const std::string& path : candidates) {
    if (!platform::exists(path)) continue;
    const platform::SharedLibrary library = platform::loadSharedLibrary(path);
    if (!library.handle) return failed(library.error);
    auto entry = reinterpret_cast<GuiModuleEntry>(platform::exportedSymbol(library.handle, kGuiModuleEntry));
    // A missing entry symbol and an entry that returns null both end as "not a tavlin module".
    const GuiModule* module = entry ? entry() : nullptr;
    if (!module) return failed(path + " is not a tavlin module");
    if (module->version != kGuiModuleVersion)
      return failed(path + " is of version " + std::to_string(module->version) + ", this program needs version " +
                    std::to_string(kGuiModuleVersion));
    return {module, {}};
  }
  std::string looked;
  // The failure names every candidate, joined with " or ".
  for (const std::string& path : candidates) looked += (looked.empty() ? "" : " or ") + path;
  return failed(std::string("its module is missing (no ") + looked + ")");
}
