/*
 * Finds the GUI library beside the running executable through /proc/self/exe and opens it once,
 * keeping the handle, or null on failure, in a static that every later lookup reuses.
 */
#include "platform/gui_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace platform {

namespace {

std::string executableFolder() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void* guiModuleSymbol(const char* name) {
  static void* module = [] {
    std::string folder = executableFolder();
    return folder.empty() ? nullptr : dlopen((folder + "/libtavlin_gui.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }();
  return module ? dlsym(module, name) : nullptr;
}

}  // namespace platform
