/*
 * Gives the tour fixed colours, built anew on each call. widgets() starts from the shared dark
 * palette and replaces only the window colour and the three text roles.
 */
#include "tour/palette.h"

#include "controls/theme.h"

namespace Palette {

QColor red() { return QColor(239, 74, 60); }
QColor yellow() { return QColor(255, 194, 51); }
QColor page() { return QColor(11, 13, 16); }
QColor muted() { return QColor(154, 160, 168); }
QColor card() { return withOpacity(Qt::white, 0.06); }
QColor line() { return withOpacity(Qt::white, 0.1); }

QPalette widgets() {
  QPalette palette = paletteFor(Appearance::Dark);
  palette.setColor(QPalette::Window, page());
  // The window, the plain text and the button text all turn white, so text stays readable against
  // the near-black page.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, Qt::white);
  return palette;
}

}  // namespace Palette
