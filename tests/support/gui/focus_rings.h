#pragma once
// Finding a control's focus ring, which sits beside the control in its parent, not inside it.
#include <QWidget>

#include "controls/focus_ring.h"

// The ring of `control`, if it has one.
FocusRing* focusRingOf(const QWidget& control);
// The control's ring is on screen.
bool ringShows(const QWidget& control);
