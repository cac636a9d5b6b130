#pragma once
// The boundary between the executable and its GUI module, libtavlin_gui.so. The module exports one
// function, `tavlin_gui_module`, of a signature that never changes: it returns a table whose first
// field is the module's version. The rest of the table is laid out as that version says, so the
// executable reads nothing else of a module of another version. Nothing here pulls in Qt.
#include <string>
#include <vector>

struct GuiModule {
  int version = 0;
  // The logo strip as a PNG file; silent whatever happens.
  void (*renderLogo)(const char* path) noexcept = nullptr;
  // The tray application (and the snapshot mode) with the process's own arguments, which the
  // module decides again before Qt strips its own; returns the exit status.
  int (*runApplication)(int argc, char** argv) = nullptr;
};

inline constexpr int kGuiModuleVersion = 1;
inline constexpr const char* kGuiModuleEntry = "tavlin_gui_module";
inline constexpr const char* kGuiModuleFile = "libtavlin_gui.so";
using GuiModuleEntry = const GuiModule* (*)();

struct LoadedGuiModule {
  const GuiModule* module = nullptr;  // null when it could not be used
  std::string failure;                // one line saying why not
};

// Where the module may be, in order: beside the executable (a build folder), then in
// installedFolder relative to the executable's folder (an installation).
std::vector<std::string> guiModuleCandidates(const std::string& executable, const std::string& installedFolder);
// The first candidate that exists, loaded and checked for its version.
LoadedGuiModule loadGuiModule(const std::string& executable, const std::string& installedFolder);
