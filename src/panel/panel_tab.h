#pragma once
// The panel's tabs, in the order of the tab bar.

enum class PanelTab { orphans, sessions, disk, settings, about };

inline constexpr int kPanelTabCount = 5;
