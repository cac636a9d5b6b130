#include "discovery/proc.h"

#include "common/hash.h"
#include "common/path_text.h"

#include <limits>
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
  for (std::size_t at = text.find(kEscape); at != std::string::npos; at = text.find(kEscape, from)) {
    result.append(text, from, at - from).push_back(' ');
    from = at + kEscape.size();
  }
  return result.append(text, from);
}

}  // namespace

std::optional<std::string> Proc::arguments() const {
  if (path.empty() || command.compare(0, path.size(), path) != 0) return std::nullopt;
  std::string rest = command.substr(path.size());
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
  if (auto rest = arguments()) return replaceEscapedLineFeeds(executable() + *rest);
  auto word = firstWord(command);
  std::size_t restBegin = word ? word->end + 1 : command.size();
  if (restBegin >= command.size()) return replaceEscapedLineFeeds(executable());
  return replaceEscapedLineFeeds(executable() + " " + command.substr(restBegin));
}

std::uint64_t RunningSession::memory() const {
  std::uint64_t total = process.memory;
  for (const Proc& proc : procs) total += proc.memory;
  return total;
}

// Exact for every pair of time stamps: whole seconds and the sub-second rests are subtracted
// apart, so neither the clock's tick count nor the result can overflow. A clock whose whole
// seconds could overflow saturates at the largest count; a negative difference gives 0.
std::optional<std::int64_t> RunningSession::idleSeconds(TimeStamp now) const {
  if (status.kind != Status::Kind::idle || !statusSince) return std::nullopt;
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  auto nowSeconds = duration_cast<seconds>(now.time_since_epoch());
  auto sinceSeconds = duration_cast<seconds>(statusSince->time_since_epoch());
  auto nowRest = now.time_since_epoch() - nowSeconds;  // |rest| < 1 s, same sign as the stamp
  auto sinceRest = statusSince->time_since_epoch() - sinceSeconds;

  auto rest = nowRest - sinceRest;  // strictly between -2 s and 2 s
  std::int64_t carry = duration_cast<seconds>(rest).count();
  rest -= duration_cast<seconds>(rest);
  std::int64_t whole = 0;
  if (__builtin_sub_overflow(std::int64_t(nowSeconds.count()), std::int64_t(sinceSeconds.count()), &whole) ||
      __builtin_add_overflow(whole, carry, &whole))
    return nowSeconds > sinceSeconds ? std::numeric_limits<std::int64_t>::max() : 0;
  // Truncate toward zero: a positive whole with a negative rest is one second less.
  if (whole > 0 && rest.count() < 0) whole -= 1;
  return whole > 0 ? whole : 0;
}

std::size_t std::hash<Proc::Helper>::operator()(const Proc::Helper& helper) const noexcept {
  return hashing::of(helper.pid, helper.command);
}

std::size_t std::hash<Proc>::operator()(const Proc& p) const noexcept {
  return hashing::of(p.pid, p.ppid, p.age, p.sessionID, p.sessionAlive, p.command, p.cwd, p.ports, p.memory,
                     p.path, p.helpers, p.group, p.wrapped, p.worktree);
}
