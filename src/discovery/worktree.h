#pragma once
// A git linked worktree, read from git's on-disk metadata only (git is never run here).
#include <compare>
#include <cstddef>
#include <optional>
#include <string>

struct Worktree {
  std::string root;                       // the worktree's folder, as found
  std::string name;                       // last path component of root
  std::optional<std::string> branch;      // absent when HEAD is detached or unreadable
  std::optional<std::string> repository;  // main repository's folder
  bool missing = false;                   // the folder has vanished

  auto operator<=>(const Worktree&) const = default;

  // name, or "name on branch" when the branch says more than the name.
  std::string label() const;
  // The administrative folder named by <root>/.git, absent when unreadable.
  std::optional<std::string> records() const;

  // The administrative folder that text, read from <root>/.git, names; absent when the text is
  // not UTF-8 or has no "gitdir:" line.
  static std::optional<std::string> recordsNamed(const std::string& root, const std::string& text);

  // The linked worktree whose folder is exactly root.
  static std::optional<Worktree> read(const std::string& root);
  // The linked worktree that contains path, or a missing agent worktree when path is gone.
  static std::optional<Worktree> containing(const std::string& path);
};

template <>
struct std::hash<Worktree> {
  std::size_t operator()(const Worktree& worktree) const noexcept;
};
