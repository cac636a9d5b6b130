// Entry point: the command-line words and the logo strip are decided before anything of the GUI
// exists, so both work without a display.
#include "app/cli.h"
#include "app/launch.h"

#include <string>
#include <vector>

#if TAVLIN_GUI
#include "tour/render_logo.h"
#endif

int main(int argc, char** argv) {
  const Launch launch = decideLaunch(std::vector<std::string>(argv, argv + argc));
  if (launch.mode == Launch::Mode::commandLine) return CLI::run(launch.words);
  // "--render-logo" with exactly one path: the picture, then status 0 whatever happened.
  if (launch.mode == Launch::Mode::renderLogo) {
#if TAVLIN_GUI
    renderLogo(launch.path.c_str());
#endif
    return 0;
  }
  return 0;
}
