// What the executable looks up in this module after loading it (plain C names, no Qt types).
#include "tour/render_logo.h"

extern "C" __attribute__((visibility("default"))) void tavlin_render_logo(const char* path) noexcept {
  renderLogo(path);
}
