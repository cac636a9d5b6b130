/*
 * Holds the two colour sets, each built once on the first call to theme(), and picks one for a
 * widget by how light its palette's window colour is. color() maps a Hue to a colour of a set, and
 * paletteFor() builds a whole QPalette from a set for windows whose appearance is fixed.
 */
#include "controls/theme.h"

#include <QWidget>

namespace {

// Alpha is a fraction, 0 to 1.
QColor rgba(int r, int g, int b, double alpha = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

Theme makeLight() {
  Theme t;
  t.primary = rgba(0, 0, 0, 0.85);
  t.secondary = rgba(0, 0, 0, 0.5);
  t.tertiary = rgba(0, 0, 0, 0.26);
  t.accent = rgba(0, 122, 255);
  t.red = rgba(255, 59, 48);
  t.green = rgba(40, 205, 65);
  t.orange = rgba(255, 149, 0);
  t.blue = rgba(0, 122, 255);
  t.purple = rgba(175, 82, 222);
  t.yellow = rgba(255, 204, 0);
  t.windowBackground = rgba(236, 236, 236);
  t.link = rgba(0, 104, 218);
  return t;
}

Theme makeDark() {
  Theme t;
  t.primary = rgba(255, 255, 255, 0.85);
  t.secondary = rgba(255, 255, 255, 0.55);
  t.tertiary = rgba(255, 255, 255, 0.25);
  t.accent = rgba(10, 132, 255);
  t.red = rgba(255, 69, 58);
  t.green = rgba(50, 215, 75);
  t.orange = rgba(255, 159, 10);
  t.blue = rgba(10, 132, 255);
  t.purple = rgba(191, 90, 242);
  t.yellow = rgba(255, 214, 10);
  t.windowBackground = rgba(50, 50, 50);
  t.link = rgba(65, 156, 255);
  return t;
}

}  // namespace

const Theme& theme(Appearance appearance) {
  // Built on first call and kept for the life of the process, so returned references stay valid.
  static const Theme light = makeLight();
  static const Theme dark = makeDark();
  return appearance == Appearance::Dark ? dark : light;
}

Appearance appearanceOf(const QPalette& palette) {
  // Lightness runs 0 to 255: the light window colour (236) reads as light and the dark one (50) as
  // dark, so a palette from paletteFor() maps back to its own appearance.
  return palette.color(QPalette::Window).lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

const Theme& themeFor(const QWidget& widget) {
  return theme(appearanceOf(widget.palette()));
}

QColor color(const Theme& theme, Hue hue) {
  switch (hue) {
    case Hue::Primary: return theme.primary;
    case Hue::Secondary: return theme.secondary;
    case Hue::Tertiary: return theme.tertiary;
    case Hue::Accent: return theme.accent;
    case Hue::Red: return theme.red;
    case Hue::Green: return theme.green;
    case Hue::Orange: return theme.orange;
    case Hue::Blue: return theme.blue;
    case Hue::Purple: return theme.purple;
    case Hue::Yellow: return theme.yellow;
    // White, black and clear are the same in both appearances.
    case Hue::White: return QColor(255, 255, 255);
    case Hue::Black: return QColor(0, 0, 0);
    case Hue::Clear: return QColor(0, 0, 0, 0);
  }
  // Reached only for a value outside the listed hues.
  return theme.primary;
}

QColor withOpacity(QColor base, double opacity) {
  // Multiplies the alpha already there: secondary in light (0.5) at 0.1 gives 0.05.
  base.setAlphaF(static_cast<float>(base.alphaF() * opacity));
  return base;
}

QColor mixed(const QColor& from, const QColor& to, double t) {
  // Each channel moves in a straight line; t is not clamped here, and 0 gives `from` while 1 gives
  // `to`.
  const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                          mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QPalette paletteFor(Appearance appearance) {
  const Theme& t = theme(appearance);
  const bool dark = appearance == Appearance::Dark;
  QPalette p;
  // 217 of 255 is the 0.85 alpha of the primary text colour.
  const QColor text = dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
  p.setColor(QPalette::Window, t.windowBackground);
  p.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(255, 255, 255));
  p.setColor(QPalette::AlternateBase, dark ? QColor(40, 40, 40) : QColor(245, 245, 245));
  p.setColor(QPalette::Button, dark ? QColor(70, 70, 70) : QColor(255, 255, 255));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(role, text);
  p.setColor(QPalette::PlaceholderText, t.secondary);
  p.setColor(QPalette::Highlight, t.accent);
  p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  p.setColor(QPalette::Link, t.link);
  p.setColor(QPalette::ToolTipBase, dark ? QColor(40, 40, 40) : QColor(255, 255, 240));
  p.setColor(QPalette::ToolTipText, text);
  return p;
}
