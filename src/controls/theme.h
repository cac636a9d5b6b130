#pragma once
// The panel's colours, light and dark. Primary, secondary and tertiary are the text colours of the
// appearance; the named hues are the desktop's standard red, green and so on, a little brighter in
// dark. Widgets pick the set that matches their own palette, so a window forced dark (pictures)
// draws dark without any global switch.
#include <QColor>
#include <QPalette>

class QWidget;

enum class Appearance { Light, Dark };

enum class Hue { Primary, Secondary, Tertiary, Accent, Red, Green, Orange, Blue, Purple, Yellow, White, Black, Clear };

struct Theme {
  QColor primary, secondary, tertiary, accent;
  QColor red, green, orange, blue, purple, yellow;
  QColor windowBackground, link;
};

const Theme& theme(Appearance appearance);

// The appearance a palette stands for: dark when its window colour is dark.
Appearance appearanceOf(const QPalette& palette);
const Theme& themeFor(const QWidget& widget);

QColor color(const Theme& theme, Hue hue);
// `base` with its alpha multiplied by `opacity` (the "colour at 0.1" of the design).
QColor withOpacity(QColor base, double opacity);

// The colour `t` of the way from `from` to `to` (0 to 1), alpha included.
QColor mixed(const QColor& from, const QColor& to, double t);

// A widget palette in the given appearance, for windows that must not follow the desktop.
QPalette paletteFor(Appearance appearance);
