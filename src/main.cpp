// Entry point: the command-line words are decided before anything of the GUI exists, and the GUI
// module (with Qt) is loaded only for the modes that draw, so the command line works without a
// display and starts quickly.
#include "app/cli.h"
#include "app/launch.h"
#include "platform/gui_module.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  const Launch launch = decideLaunch(std::vector<std::string>(argv, argv + argc));
  if (launch.mode == Launch::Mode::commandLine) return CLI::run(launch.words);
  // "--render-logo" with exactly one path: the picture, then status 0 whatever happened.
  if (launch.mode == Launch::Mode::renderLogo) {
    using RenderLogo = void (*)(const char*) noexcept;
    if (auto render = reinterpret_cast<RenderLogo>(platform::guiModuleSymbol("tavlin_render_logo")))
      render(launch.path.c_str());
    return 0;
  }
  return 0;
}
