#pragma once
// What a leftover (or live) group's card and the empty Leftover page show. No widgets here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "discovery/process.h"
#include "discovery/session_group.h"

struct SessionCardLook {
  std::string title;        // the group's title, else its project
  std::string subtitle;     // project (when titled), session ID prefix, process count, memory
  std::vector<Proc> killable;  // the group's processes that are not protected, in order
  std::string killLabel;    // "Kill <n>"; unused while nothing is killable
  std::string killHelp;
};

SessionCardLook sessionCardLook(const SessionGroup& group, const std::function<bool(const Proc&)>& isProtected);

// The empty page right after a kill: "Freed <size>" and "<n> process(es) killed. Nothing left running."
std::string freedTitle(std::uint64_t bytes);
std::string freedDetail(std::int64_t count);
