#pragma once
// Loading a shared library at run time (the GUI module), so that what does not need it never pays
// for it.
#include <string>

namespace platform {

struct SharedLibrary {
  void* handle = nullptr;  // null when it could not be loaded
  std::string error;       // the loader's reason, when it could not
};

// Every symbol resolved at once and kept to the library itself; never unloaded.
SharedLibrary loadSharedLibrary(const std::string& path);
// The address of an exported name; null when the library does not export it.
void* exportedSymbol(void* handle, const char* name);

}  // namespace platform
