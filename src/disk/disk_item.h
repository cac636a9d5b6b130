#pragma once
// One thing the disk cleanup offers to remove (an agent worktree, scratch folders, a tool cache),
// and the JSON form in which the last list is kept under "diskItems".
#include "common/json_fwd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DiskItem {
  enum class Kind : int { worktree = 0, scratch = 1, cache = 2 };

  struct State {
    enum class Case { removable, uncommitted, busy };
    Case kind = Case::removable;
    std::string reason;  // only for busy; shown to the user unchanged

    static State removable() { return {Case::removable, {}}; }
    static State uncommitted() { return {Case::uncommitted, {}}; }
    static State busy(std::string reason) { return {Case::busy, std::move(reason)}; }
    bool operator==(const State&) const = default;
  };

  std::string id;
  Kind kind = Kind::worktree;
  std::string title;
  std::string detail;
  std::vector<std::string> paths;  // measured together and removed together
  State state;
  std::optional<std::string> note;        // caches only
  std::optional<std::string> repository;  // worktrees only
  std::optional<std::uint64_t> bytes;     // absent until measured

  bool operator==(const DiskItem&) const = default;
};

// The stored form: a compact JSON array with one object per item, optional fields left out.
// Absent when a text is not valid UTF-8: JSON cannot hold it exactly, and a path changed on the
// way would name another folder once read back.
std::optional<json::Value> encodeDiskItems(const std::vector<DiskItem>& items);
std::optional<std::string> encodeDiskItemsText(const std::vector<DiskItem>& items);

// All or nothing: on success `items` holds the whole list; on failure it is left untouched and
// the reason is returned.
std::optional<std::string> decodeDiskItems(const json::Value& value, std::vector<DiskItem>& items);
std::optional<std::string> decodeDiskItemsText(std::string_view text, std::vector<DiskItem>& items);

template <>
struct std::hash<DiskItem::State> {
  std::size_t operator()(const DiskItem::State& state) const noexcept;
};
template <>
struct std::hash<DiskItem> {
  std::size_t operator()(const DiskItem& item) const noexcept;
};
