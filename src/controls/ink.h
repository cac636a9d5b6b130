#pragma once
// The colour a widget draws in: a hue of the theme, taken from the widget's palette when drawn so
// it follows light and dark, or a fixed colour (the tour draws on its own dark page).
#include <QColor>
#include <optional>
#include <variant>

#include "controls/theme.h"

class QWidget;

struct Ink {
  std::variant<Hue, QColor> value;
  Ink(Hue hue) : value(hue) {}         // NOLINT: an ink is made from either
  Ink(QColor color) : value(color) {}  // NOLINT
  bool operator==(const Ink&) const = default;

  QColor resolve(const QWidget& widget) const;
  // The hue, when the ink is one.
  std::optional<Hue> hue() const;
};
