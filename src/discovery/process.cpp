/*
 * Derives the text shown for a process record, namely its executable's name and a shortened
 * command line, and hashes for Proc, its helpers and its markers. arguments() tests whether the
 * command begins with the recorded path. executable() takes that path when it does, and otherwise
 * the command's first word. shortCommand() builds on executable() and turns ps's escaped line
 * feeds into spaces. Each hash combines every field that the defaulted equality compares, so equal
 * records hash alike.
 */
#include "discovery/process.h"

#include "common/hash.h"
#include "common/path_text.h"

#include <string_view>

namespace {

// The first word of a command: leading spaces skipped, up to the next space or the end.
// Absent when the command holds no word at all.
struct Word {
  std::size_t begin;
  std::size_t end;
};

std::optional<Word> firstWord(std::string_view command) {
  std::size_t begin = command.find_first_not_of(' ');
  // An empty or all-space command yields no word.
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t end = command.find(' ', begin);
  return Word{begin, end == std::string_view::npos ? command.size() : end};
}

// ps shows a line feed inside an argument as the four characters \012.
std::string replaceEscapedLineFeeds(const std::string& text) {
  static constexpr std::string_view kEscape = "\\012";
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  // Each "\012" becomes one space, so "a\012b" gives "a b".
  for (std::size_t at = text.find(kEscape); at != std::string::npos; at = text.find(kEscape, from)) {
    result.append(text, from, at - from).push_back(' ');
    from = at + kEscape.size();
  }
  return result.append(text, from);
}

}  // namespace

std::optional<std::string> Proc::arguments() const {
  // Example: path "/usr/bin/node" and command "/usr/bin/node app.js" give " app.js", with its
  // leading space kept.
  if (path.empty() || command.compare(0, path.size(), path) != 0) return std::nullopt;
  std::string rest = command.substr(path.size());
  // Rejects a path that only prefixes a longer word, so path "/bin/sh" with command "/bin/shell x"
  // has no arguments.
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;
  return rest;
}

std::string Proc::executable() const {
  std::string taken;
  if (arguments()) {
    taken = path;
  } else if (auto word = firstWord(command)) {
    taken = command.substr(word->begin, word->end - word->begin);
  } else {
    taken = command;
  }
  std::string name = lastPathComponent(taken);
  return name == "Python" ? "python" : name;
}

std::string Proc::shortCommand() const {
  if (wrapped) return *wrapped;
  // rest is empty or starts with a space, so this yields e.g. "node app.js".
  if (auto rest = arguments()) return replaceEscapedLineFeeds(executable() + *rest);
  auto word = firstWord(command);
  // Skips the single space after the first word; with no word, the rest is empty.
  std::size_t restBegin = word ? word->end + 1 : command.size();
  if (restBegin >= command.size()) return replaceEscapedLineFeeds(executable());
  return replaceEscapedLineFeeds(executable() + " " + command.substr(restBegin));
}

std::size_t std::hash<Proc::Helper>::operator()(const Proc::Helper& helper) const noexcept {
  return hashing::of(helper.pid, helper.command, helper.startTicks);
}

std::size_t std::hash<Proc::Markers>::operator()(const Proc::Markers& markers) const noexcept {
  return hashing::of(markers.hidden, markers.claudeCode, markers.session, markers.claudePid);
}

std::size_t std::hash<Proc>::operator()(const Proc& p) const noexcept {
  return hashing::of(p.pid, p.ppid, p.age, p.sessionID, p.sessionAlive, p.command, p.cwd, p.ports, p.memory,
                     p.path, p.helpers, p.group, p.wrapped, p.worktree, p.startTicks, p.markers);
}
