/*
 * Turns a Proc into display values. These are the one-line ProcLine, the detail lines (each with a
 * shown value and a value to copy), the protect button's label and help, worktree tags, and the
 * order in which a list shows processes grouped under worktrees. Each function reads only its
 * arguments and returns plain strings, flags and lists.
 */
#include "panel/proc_row_look.h"

#include <algorithm>

#include "common/format.h"
#include "common/path_text.h"
#include "common/text.h"

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  // The separator goes before every part but the first; an empty list gives an empty string.
  for (std::size_t i = 0; i < parts.size(); ++i) text.append(i ? between : "").append(parts[i]);
  return text;
}

// Shell listings write a line break inside a command as the four characters \012.
std::string withoutEscapedBreaks(std::string command) {
  // The search resumes one past the replacement, so the inserted space is not searched again;
  // a\012b becomes a b.
  for (std::size_t at = command.find("\\012"); at != std::string::npos; at = command.find("\\012", at + 1))
    command.replace(at, 4, " ");
  return command;
}

}  // namespace

std::string portsText(const std::vector<std::string>& ports) {
  if (ports.empty()) return {};
  std::string text = ":" + ports.front();
  // For example, ports 3000, 5173 and 8080 give ":3000 +2", and a single port gives just ":3000".
  if (ports.size() > 1) text += " +" + decimal(ports.size() - 1);
  return text;
}

ProcLine procLine(const Proc& proc, bool isProtected, bool killing) {
  ProcLine line;
  line.age = humanAge(proc.age);
  if (!proc.ports.empty()) line.ports = portsText(proc.ports);
  line.command = proc.shortCommand();
  line.memory = formatBytes(proc.memory);
  line.heavy = proc.memory >= kHeavyProcessBytes;
  line.dimmed = killing;
  // Killing takes precedence over protected, so a protected process being killed still shows the
  // spinner.
  line.end = killing ? EndMark::spinner : isProtected ? EndMark::lock : EndMark::killButton;
  return line;
}

std::vector<DetailLook> procDetails(const Proc& proc, const std::string& home) {
  std::vector<DetailLook> lines;
  // Each look is a label, a shown value and a copy value; the PID line shows the parent and the
  // age but copies the bare pid.
  lines.push_back({"PID", decimal(proc.pid) + "   parent " + decimal(proc.ppid) + "   running " + humanAge(proc.age),
                   decimal(proc.pid)});
  lines.push_back({"Memory", formatBytes(proc.memory), formatBytes(proc.memory)});
  if (!proc.helpers.empty()) {
    std::vector<std::string> pids;
    for (const Proc::Helper& helper : proc.helpers) pids.push_back(decimal(helper.pid));
    lines.push_back({"Helpers",
                     counted(proc.helpers.size(), "helper process", "helper processes") +
                         ", counted in the memory and killed with it",
                     joined(pids, " ")});
  }
  if (!proc.ports.empty()) lines.push_back({"Ports", joined(proc.ports, ", "), joined(proc.ports, " ")});
  // Shown with the home folder as a tilde, copied as the full path.
  if (!proc.cwd.empty()) lines.push_back({"Folder", withTilde(proc.cwd, home), proc.cwd});
  // The order is fixed: PID, Memory, then Helpers, Ports and Folder when present, then Command;
  // ProcDetails lays the lines out in this order.
  lines.push_back({"Command", withoutEscapedBreaks(proc.command), proc.command});
  return lines;
}

ProtectLook protectLook(const Proc& proc, bool isProtected) {
  // A protected process gets no help text.
  if (isProtected) return {true, "Unprotect", {}};
  const std::string name = proc.executable();
  return {false, "Protect " + name, "Never include " + name + " in Kill all or Kill session"};
}

WorktreeTagLook worktreeTagLook(const Worktree& worktree, const std::string& home) {
  WorktreeTagLook tag;
  tag.label = worktree.label();
  tag.missing = worktree.missing;
  tag.help = worktree.missing ? "A git worktree that has been deleted. What ran in it is still running."
                              : "Runs in the git worktree " + withTilde(worktree.root, home);
  return tag;
}

std::vector<ProcEntry> procEntries(const std::vector<Proc>& procs) {
  std::vector<ProcEntry> entries;
  std::vector<Worktree> worktrees;
  for (const Proc& proc : procs) {
    if (!proc.worktree) {
      // Processes outside any worktree come first, in input order; each worktree is recorded once,
      // when first seen.
      entries.push_back({std::nullopt, proc.pid});
    } else if (std::find(worktrees.begin(), worktrees.end(), *proc.worktree) == worktrees.end()) {
      worktrees.push_back(*proc.worktree);
    }
  }
  // Byte order of UTF-8 is the order of Unicode scalar values: capitals before small letters.
  std::stable_sort(worktrees.begin(), worktrees.end(),
                   [](const Worktree& a, const Worktree& b) { return a.name < b.name; });
  // Worktrees with equal names keep the order in which they were first seen, because the sort is
  // stable.
  for (const Worktree& worktree : worktrees) {
    // A worktree header carries pid 0 and is followed by that worktree's processes in input order.
    // For example, A (no worktree), B in web, C in api and D (no worktree) give A, D, api, C, web,
    // B.
    entries.push_back({worktree, 0});
    for (const Proc& proc : procs)
      if (proc.worktree == worktree) entries.push_back({std::nullopt, proc.pid});
  }
  return entries;
}
