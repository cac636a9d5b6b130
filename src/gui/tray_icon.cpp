#include "gui/tray_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <utility>

#include "app/store.h"
#include "controls/fonts.h"
#include "controls/icon.h"
#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/symbols.h"
#include "controls/vizavedoza.h"
#include "gui/badge_digits.h"
#include "panel/frame_texts.h"

namespace {

// The doll's own red stands apart from light and dark trays alike, where white or black would
// vanish into one of them; the dark rim sharpens its edge on light ones.
const QColor kDoll = QColor::fromRgb(Vizavedoza::red);
const QColor kRim(40, 16, 12, 200);
const QColor kBadge(255, 59, 48);
const QColor kBadgeRing(255, 255, 255);  // parts the badge from the red doll under it
constexpr double kRimWidth = 1.0 / 32;     // of the side
constexpr double kBadgeHeight = 0.5;       // of the side
constexpr double kBadgeText = 0.36;        // of the side

// The template image in the doll's red over a dark rim one step wide all round.
void paintDoll(QPainter& painter, const QImage& mask, int pixels) {
  const QImage rim = tinted(mask, kRim);
  const double step = std::max(1.0, pixels * kRimWidth);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) painter.drawImage(QRectF(dx * step, dy * step, pixels, pixels), rim);
  painter.drawImage(QRectF(0, 0, pixels, pixels), tinted(mask, kDoll));
}

// The doll's template image at a size, read from its document once (the tray redraws on every
// change of the count).
const QImage& dollMask(bool open, int pixels) {
  static std::map<std::pair<bool, int>, QImage> masks;
  QImage& mask = masks[{open, pixels}];
  if (mask.isNull())
    mask = Icon::render(open ? Icon::openDocument() : Icon::closedDocument(),
                        static_cast<double>(pixels) / Icon::kPoints);
  return mask;
}

// Below this side a digit of the usual share is too few pixels to read: the badge takes more of
// the picture, and its digits are fitted to the pixel grid.
constexpr int kSmallSide = 20;
constexpr double kSmallBadgeHeight = 0.625;
constexpr double kSmallBadgeText = 0.56;

QFont badgeFont(int pixels) {
  QFont font = systemFont(1, Weight::Bold);
  const double share = pixels < kSmallSide ? kSmallBadgeText : kBadgeText;
  font.setPixelSize(std::max(1, static_cast<int>(pixels * share)));
  if (pixels < kSmallSide) font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

void paintBadge(QPainter& painter, const QString& text, int pixels) {
  QFont font = badgeFont(pixels);
  const auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(text) <= pixels - 2; };
  // "99+" on the smallest pictures: digits on the pixel grid, where a smaller text would be a
  // smudge; elsewhere a smaller text, rather than one cut at the edge.
  const int gridWidth = pixels < kSmallSide && !fits() ? badgeDigitsWidth(text).value_or(0) : 0;
  while (gridWidth == 0 && font.pixelSize() > 1 && !fits()) font.setPixelSize(font.pixelSize() - 1);
  const double textWidth = gridWidth > 0 ? gridWidth : QFontMetricsF(font).horizontalAdvance(text);
  const double height = std::round(pixels * (pixels < kSmallSide ? kSmallBadgeHeight : kBadgeHeight));
  const double width = std::max(height, textWidth + height * 0.45);
  const QRectF badge(pixels - std::min<double>(width, pixels), pixels - height, std::min<double>(width, pixels), height);
  const double ring = std::max(1.0, pixels * kRimWidth);
  painter.fillPath(capsule(badge.adjusted(-ring - 1, -ring - 1, ring + 1, ring + 1)), kRim);
  painter.fillPath(capsule(badge.adjusted(-ring, -ring, ring, ring)), kBadgeRing);
  painter.fillPath(capsule(badge), kBadge);
  if (gridWidth > 0) {
    const QPointF corner = badge.center() - QPointF(gridWidth, kBadgeDigitHeight) / 2;
    return painter.fillPath(badgeDigits(text, static_cast<int>(std::round(corner.x())),
                                        static_cast<int>(std::round(corner.y()))), Qt::white);
  }
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace

QString trayBadge(std::int64_t leftovers) {
  return leftovers > 99 ? QStringLiteral("99+") : QString::number(leftovers);
}

QImage trayImage(std::int64_t leftovers, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const bool open = leftovers > 0;
  const QImage& mask = dollMask(open, pixels);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintDoll(painter, mask, pixels);
  if (open) paintBadge(painter, trayBadge(leftovers), pixels);
  return image;
}

void prepareTrayImages(int pixels) {
  dollMask(false, pixels);
  dollMask(true, pixels);
  QFontMetricsF(badgeFont(pixels)).horizontalAdvance(trayBadge(0));
}

QString trayDescription(const Store& store) {
  // The last lists stay after a failed look, but a count that is no longer known is not given.
  const std::optional<std::string>& failure = store.lookFailure();
  return toQString(failure ? lookFailedToolTip(*failure) : leftoverSummary(store));
}

QString trayToolTip(const Store& store) {
  return QStringLiteral("tavlin\n") + trayDescription(store);
}
