// Entry point: the command-line words are decided before anything of the GUI exists, and the GUI
// module (with Qt) is loaded only for the modes that draw, so the command line works without a
// display and starts quickly. The application runs wholly inside the module: the core objects it
// shares (store, watcher, defaults) are the module's, never this executable's copies.
#include "app/cli.h"
#include "app/display_check.h"
#include "app/gui_module.h"
#include "app/launch.h"
#include "platform/bounded_probe.h"
#include "platform/display_probe.h"
#include "platform/own_process.h"
#include "platform/user.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const Launch launch = decideLaunch(arguments);
  if (const auto note = rootNote(launch.mode, platform::userId(), platform::sudoUserId()))
    std::fprintf(stderr, "%s\n", note->c_str());
  if (launch.mode == Launch::Mode::commandLine) return CLI::run(launch.words);
  if (needsDisplay(launch.mode) &&
      !displayReachable(arguments, platform::currentDisplaySetting(), systemDisplayProbes())) {
    std::fprintf(stderr, "%s\n", noDisplayLine().c_str());
    // A name server that never answered still holds a thread: end without waiting for it.
    if (platform::stuckProbes() > 0) {
      std::fflush(stderr);
      std::_Exit(1);
    }
    return 1;
  }
  const LoadedGuiModule gui = loadGuiModule(platform::ownExecutable(), TAVLIN_MODULE_FOLDER);
  // "--render-logo" with exactly one path: the picture, then status 0 whatever happened.
  if (launch.mode == Launch::Mode::renderLogo) {
    if (gui.module) gui.module->renderLogo(launch.path.c_str());
    return 0;
  }
  if (!gui.module) {
    std::fprintf(stderr, "tavlin: %s\n", gui.failure.c_str());
    return 1;
  }
  return gui.module->runApplication(argc, argv);
}
