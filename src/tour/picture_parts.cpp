/*
 * Builds parts that several pictures share: a layout with a title over a detail line, and a port
 * tag drawn with the capsule look of Tag.
 */
#include "tour/picture_parts.h"

#include "controls/fonts.h"
#include "controls/text_view.h"
#include "controls/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kPortInsetX = 5;
constexpr double kPortInsetY = 1.5;
constexpr double kPortFill = 0.22;

QFont portFont() {
  return systemFont(10.5, Weight::Medium, Design::Monospaced);
}

}  // namespace

// Returns the layout without a parent, so the caller must add it to another layout, which then
// owns it and its two text views.
QVBoxLayout* titled(const QString& title, const QString& detail, const QFont& titleFont) {
  auto* stack = new QVBoxLayout;
  stack->setSpacing(2);
  stack->setContentsMargins(0, 0, 0, 0);
  // The title is white in the font the caller gives, and the detail is always 10.5 points in the
  // muted colour.
  stack->addWidget(new TextView(title, titleFont, QColor(Qt::white)));
  stack->addWidget(new TextView(detail, systemFont(10.5), Palette::muted()));
  return stack;
}

QVBoxLayout* titled(const QString& title, const QString& detail) {
  return titled(title, detail, systemFont(12.5, Weight::Semibold));
}

// Adds the colon in front of the port, so a caller passes "3000" and the tag reads ":3000".
PortTag::PortTag(const QString& port, QWidget* parent)
    : Tag(u':' + port, portFont(), {kPortInsetX, kPortInsetY},
          {QColor::fromRgbF(0.45f, 0.68f, 1.0f), withOpacity(theme(Appearance::Dark).blue, kPortFill)}, parent) {}
