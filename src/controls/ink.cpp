/*
 * Turns an ink into a colour: a fixed colour as it is, a hue through the widget's current theme.
 */
#include "controls/ink.h"

QColor Ink::resolve(const QWidget& widget) const {
  if (const QColor* fixed = std::get_if<QColor>(&value)) return *fixed;
  return color(themeFor(widget), std::get<Hue>(value));
}

std::optional<Hue> Ink::hue() const {
  if (const Hue* named = std::get_if<Hue>(&value)) return *named;
  return std::nullopt;
}
