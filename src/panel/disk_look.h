#pragma once
// What the Disk tab shows, worked out from the store's values: the summary, the sections and
// each row's labels, size, action and the line under it. No widgets here.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/theme.h"
#include "discovery/time_stamp.h"
#include "disk/disk_item.h"

// 1 GiB: a known size at or above it shows semibold and orange.
inline constexpr std::uint64_t kLargeDiskItemBytes = 1073741824;
// The list is read again when the tab shows and it is older than this.
inline constexpr std::chrono::seconds kDiskRereadAfter{600};

struct DiskLabels {
  std::string shortLabel, confirmLabel, confirmation;
  bool operator==(const DiskLabels&) const = default;
};

DiskLabels diskLabels(const DiskItem& item);

struct DiskSectionLook {
  DiskItem::Kind kind;
  const char* title;
  const char* note;
};

// The three sections, in the order they show.
const std::vector<DiskSectionLook>& diskSections();

bool diskNeedsReread(const std::optional<TimeStamp>& diskRead, TimeStamp now);
std::string diskSummaryTitle(bool listEmpty, std::uint64_t removable, bool scanning);
std::string diskSummaryDetail(std::uint64_t freed);
// "…" until one item of the section has a size, then the sum of the known sizes.
std::string diskSectionTotal(const std::vector<DiskItem>& items);
std::string diskSizeText(const std::optional<std::uint64_t>& bytes);
bool diskItemLarge(const std::optional<std::uint64_t>& bytes);

enum class DiskAction { spinner, lock, confirm, button };

DiskAction diskAction(const DiskItem& item, bool removing, bool confirming);

struct UnderLine {
  std::string text;
  Hue hue = Hue::Secondary;
  bool operator==(const UnderLine&) const = default;
};

// The line under a row: its own failure, else the busy reason, else the confirmation, else the
// uncommitted warning; absent when none applies.
std::optional<UnderLine> diskUnderLine(const DiskItem& item, const std::optional<std::string>& failure,
                                       bool confirming);
