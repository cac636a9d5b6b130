#pragma once
// The command-line mode: six words that list, kill, measure or remove what Claude Code sessions
// left behind, then end the program, without a store, a status item or a window. Findings and
// operand errors go to the output stream, one whole line at a time; only a look at the processes
// that failed is told on the error stream, so that it is never read as an empty machine.
#include "app/core_services.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {

// Everything the words ask of the system, so that tests can hand in a made-up one.
struct Services {
  CoreServices core;
  // Blocks the calling thread; never asked for more than an hour at once.
  std::function<void(double seconds)> sleep;

  // The given core and a sleep of the calling thread.
  static Services real(CoreServices core);
};

// arguments: the word first, then its operands. Returns the exit status: 1 after the error line of
// a bad or unknown operand or of a failed look, 0 for every other outcome.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const Services& services);
// On standard output and error with the real services, in a worker process that this one leaves
// behind when a probe of it is stuck for good. Call it before any thread exists. Output that could
// not be written (a full disk; not a reader that closed its pipe) ends with status 1 and the one
// line that goes to standard error.
int run(const std::vector<std::string>& arguments);

}  // namespace CLI
