#pragma once
// How this run of the executable goes, decided from its arguments alone before anything else
// exists, so the command line and the logo strip work without a display.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Launch {
  enum class Mode { commandLine, renderLogo, snapshot, application };

  Mode mode = Mode::application;
  std::vector<std::string> words;  // commandLine: the word first, then all of its operands
  std::string path;                // renderLogo: the picture to write; snapshot: the folder
  // application: "--pretend-update" with exactly one version
  std::optional<std::string> pretendUpdate;
  // application and snapshot: "--welcome" in any position, the executable's path included
  bool welcome = false;

  bool operator==(const Launch&) const = default;
};

// arguments[0] is the executable's own path. A command-line word counts only in first position
// and wins over every other option; the picture options and "--pretend-update" need exactly one
// operand.
Launch decideLaunch(const std::vector<std::string>& arguments);

// One of the six words that the command-line mode answers (exact, case-sensitive).
bool isCommandWord(const std::string& word);

// The line a run as root starts with on standard error, since it then sees root's sessions only.
// The tray application always says it: a desktop run as root is a mistake. The command line says
// it only when sudo ran it for another user, whose sessions were most likely meant; a root login
// (a server, a container) asks for root's own. Absent when nothing needs saying.
std::optional<std::string> rootNote(Launch::Mode mode, std::uint32_t uid, std::optional<std::uint32_t> sudoUid);
