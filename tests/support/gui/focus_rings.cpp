#include "support/gui/focus_rings.h"

#include <initializer_list>

FocusRing* focusRingOf(const QWidget& control) {
  for (const QWidget* holder : std::initializer_list<const QWidget*>{control.parentWidget(), &control}) {
    if (!holder) continue;
    for (QObject* child : holder->children())
      if (auto* ring = dynamic_cast<FocusRing*>(child); ring && ring->control() == &control) return ring;
  }
  return nullptr;
}

bool ringShows(const QWidget& control) {
  const FocusRing* ring = focusRingOf(control);
  return ring && ring->isVisible();
}
