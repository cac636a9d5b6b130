// The module's one exported symbol (see app/gui_module.h); the build hides every other.
#include "app/gui_module.h"
#include "gui/tavlin_app.h"
#include "tour/render_logo.h"

extern "C" __attribute__((visibility("default"))) const GuiModule* tavlin_gui_module() {
  static const GuiModule module{kGuiModuleVersion, &renderLogo, &runApplication};
  return &module;
}
