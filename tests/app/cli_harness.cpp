/*
 * Runs CLI::run against the made-up world's core, with string streams for both outputs and a sleep
 * that only records the seconds it is asked for.
 */
#include "cli_harness.h"

#include <sstream>

CLI::Services CliWorld::services() {
  return {core(), [this](double seconds) { slept.push_back(seconds); }};
}

CliWorld::Result CliWorld::run(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = CLI::run(arguments, out, err, services());
  return {status, out.str(), err.str()};
}
