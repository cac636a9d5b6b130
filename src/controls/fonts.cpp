/*
 * Makes the desktop's general or fixed-width system font from a size in pixels, a weight and a
 * design. The pixel size becomes Qt points and the weight Qt's nearest named weight.
 */
#include "controls/fonts.h"

#include <QFontDatabase>

namespace {

// Qt's point is 1/72 inch on a 96-dpi logical screen.
constexpr double kPointsPerPixel = 72.0 / 96.0;

QFont::Weight qtWeight(Weight weight) {
  switch (weight) {
    case Weight::Light: return QFont::Light;
    case Weight::Regular: return QFont::Normal;
    case Weight::Medium: return QFont::Medium;
    case Weight::Semibold: return QFont::DemiBold;
    case Weight::Bold: return QFont::Bold;
  }
  // Reached only by a value outside the five enumerators.
  return QFont::Normal;
}

}  // namespace

QFont systemFont(double points, Weight weight, Design design) {
  QFont font = QFontDatabase::systemFont(design == Design::Monospaced ? QFontDatabase::FixedFont
                                                                       : QFontDatabase::GeneralFont);
  // For example, 13 pixels becomes 9.75 points, which Qt shows at 13 pixels on a 96-dpi screen.
  font.setPointSizeF(points * kPointsPerPixel);
  font.setWeight(qtWeight(weight));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}
