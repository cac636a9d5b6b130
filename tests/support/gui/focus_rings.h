#pragma once
// Finding a control's focus ring, which sits inside the control while hidden and over it, in the
// window or the scrolled content it sits in, while it shows.
#include <QWidget>
#include <string>
#include <vector>

#include "controls/focus_ring.h"

// The ring of `control`, if it has one.
FocusRing* focusRingOf(const QWidget& control);
// The control's ring is on screen.
bool ringShows(const QWidget& control);

// The sides of the control's shown ring ("top", "bottom", "left", "right") that a picture of
// `window` at scale 2 leaves out: those where the ring's line, at the middle of the side, changes
// nothing from the same picture with the ring hidden. Empty when the ring is whole.
std::vector<std::string> ringSidesCut(QWidget& window, const QWidget& control);
