#pragma once
// The tour's own colours: a near-black page with warm red and yellow, the same whatever the
// desktop's appearance. Red and yellow are the doll's outer and inner colours.
#include <QColor>
#include <QPalette>

namespace Palette {

QColor red();
QColor yellow();
QColor page();
QColor muted();   // secondary text of pages and pictures
QColor card();    // the fill of a picture card
QColor line();    // borders and dividers of the pictures

// A dark widget palette on the page colour with white text, so the desktop's own controls inside
// the tour draw dark too.
QPalette widgets();

}  // namespace Palette
