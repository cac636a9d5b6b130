#pragma once
// The GUI module (libtavlin_gui.so beside our executable), loaded on first need so that the
// command line never loads Qt.

namespace platform {

// The address of a function the module exports; null when the module or the name is missing.
void* guiModuleSymbol(const char* name);

}  // namespace platform
