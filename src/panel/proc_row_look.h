#pragma once
// What a process row shows, worked out from the process and two flags the store gives: the line,
// the unfolded details with their copy values, the protect button, the worktree tag and the order
// of rows with their worktree sections. No widgets here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/process.h"

// 500 MiB: a process at or above it shows its memory semibold and orange.
inline constexpr std::uint64_t kHeavyProcessBytes = 524288000;

enum class EndMark { spinner, lock, killButton };

struct ProcLine {
  std::string age;
  std::optional<std::string> ports;  // ":3000 +2"; absent without listening ports
  std::string command;
  std::string memory;
  bool heavy = false;
  bool dimmed = false;  // being killed
  EndMark end = EndMark::killButton;
  bool operator==(const ProcLine&) const = default;
};

ProcLine procLine(const Proc& proc, bool isProtected, bool killing);
// ":" and the first port, then " +" and how many more.
std::string portsText(const std::vector<std::string>& ports);

struct DetailLook {
  std::string label, value, copyValue;
  bool operator==(const DetailLook&) const = default;
};

// The unfolded block's lines, in order; the folder is shown with "~" below `home`.
std::vector<DetailLook> procDetails(const Proc& proc, const std::string& home);

struct ProtectLook {
  bool unprotects = false;  // "Unprotect" for a protected process
  std::string label, help;
  bool operator==(const ProtectLook&) const = default;
};

ProtectLook protectLook(const Proc& proc, bool isProtected);

inline constexpr const char* kKillProcessHelp = "Kill this process";
inline constexpr const char* kProtectedHelp = "Protected: skipped by Kill all and Kill session";
inline constexpr const char* kMemoryHelp = "Memory in use";

struct WorktreeTagLook {
  std::string label;
  bool missing = false;
  std::string help;
  bool operator==(const WorktreeTagLook&) const = default;
};

WorktreeTagLook worktreeTagLook(const Worktree& worktree, const std::string& home);

// One entry of a list of process rows: a row (by pid) or the header of a worktree section.
struct ProcEntry {
  std::optional<Worktree> header;  // set for a section header
  std::int32_t pid = 0;            // set for a row
  bool operator==(const ProcEntry&) const = default;
};

// Rows outside any worktree first, in the given order; then one section per distinct worktree,
// sorted by name (case-sensitive, stable), each with its rows in the given order.
std::vector<ProcEntry> procEntries(const std::vector<Proc>& procs);
