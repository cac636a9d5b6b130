#pragma once
// Whether a text view shows all of its text at its current size, judged by what the view asks of
// its layout: a wrapped text needs the height of its lines at its width, a line its natural width.
#include "controls/text_view.h"

inline bool showsWhole(const TextView& view) {
  if (view.hasHeightForWidth()) return view.lines(view.width()).height <= view.height() + 0.5;
  return view.sizeHint().width() <= view.width();
}
