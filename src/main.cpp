// Entry point: the command-line words and the logo strip are decided before anything of the GUI
// exists, so both work without a display.
#include <string_view>

#if TAVLIN_GUI
#include "tour/render_logo.h"
#endif

int main(int argc, char** argv) {
  // "--render-logo" with exactly one path: the picture, then status 0 whatever happened.
  if (argc == 3 && std::string_view(argv[1]) == "--render-logo") {
#if TAVLIN_GUI
    renderLogo(argv[2]);
#endif
    return 0;
  }
  return 0;
}
