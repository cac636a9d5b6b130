#pragma once
// Walking a window's controls with the keyboard: one round of Tab, then as many steps of Backtab.
#include <QWidget>
#include <functional>
#include <vector>

struct TabWalk {
  std::vector<QWidget*> forward;  // from the first stop Tab reached round to the last
  std::vector<QWidget*> back;     // from there, Backtab's stops
};

// `press(true)` presses Tab, `press(false)` Backtab, on the focused control. The forward round
// ends when its first stop comes again (or after `most` presses); the walk back starts there.
TabWalk walkRoundAndBack(const std::function<void(bool next)>& press, std::size_t most = 120);

// The walk forward reversed: what Backtab should meet from the forward round's start.
std::vector<QWidget*> reversed(const std::vector<QWidget*>& stops);
