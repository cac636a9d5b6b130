/*
 * Loads a library through dlopen and finds exported addresses through dlsym, which a null handle
 * never reaches.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary loadSharedLibrary(const std::string& path) {
  SharedLibrary library;
  library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) {
    const char* reason = dlerror();
    // dlerror may give null; then the path is named.
    library.error = reason ? reason : "cannot load " + path;
  }
  return library;
}

void* exportedSymbol(void* handle, const char* name) {
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace platform
