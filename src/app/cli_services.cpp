// The command line's real collaborators: the core it was given, called directly and synchronously,
// and a sleep of the one thread.
#include "app/cli.h"

#include <chrono>
#include <thread>

namespace CLI {

Services Services::real(CoreServices core) {
  return {core, [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }};
}

}  // namespace CLI
