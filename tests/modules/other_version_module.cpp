// A GUI module of another version, for the executable to refuse. It says when it is loaded, so a
// test can tell that the command line never loads it.
#include <cstdio>

#include "app/gui_module.h"

__attribute__((constructor)) static void sayLoaded() {
  std::fputs("other module loaded\n", stdout);
  std::fflush(stdout);
}

extern "C" __attribute__((visibility("default"))) const GuiModule* tavlin_gui_module() {
  static const GuiModule module{kGuiModuleVersion + 1, nullptr, nullptr};
  return &module;
}
