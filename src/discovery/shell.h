#pragma once
// Runs system programs by absolute path, never through a shell. Blocking; call off the GUI thread.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Shell {

using Environment = std::map<std::string, std::string>;

// The program's standard output (standard error discarded), decoded as UTF-8 with repair. Entries
// of environment are merged over our own. A program that cannot start gives "", unless that was
// for want of processes, memory or descriptors: its Shortage is thrown (see common/shortage.h),
// since a missing answer must not pass for an empty one. A program still
// running after the time limit is killed and what it printed is returned. One that prints more
// than the output limit is killed and gives "", like a run that failed.
std::string run(const std::string& program, const std::vector<std::string>& arguments,
                const Environment& environment = {});

// Absent when the program ran and exited with status 0; else the reason it failed (standard
// error trimmed, or "<name> failed", also when standard error passed the output limit; a launch
// error's text when it could not start).
std::optional<std::string> failure(const std::string& program, const std::vector<std::string>& arguments);
// The same, started in an open folder (a descriptor, see platform::SpawnRequest::workingFolder).
std::optional<std::string> failure(const std::string& program, const std::vector<std::string>& arguments,
                                   int workingFolder);

}  // namespace Shell
