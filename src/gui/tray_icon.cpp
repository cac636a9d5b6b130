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
const QColor kUnseen(255, 149, 0);  // the warning orange: nothing is known of what is left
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

// The badge's capsule in the lower right corner, as wide as its content needs and at least as wide
// as high, parted from the doll by a white ring; where its content goes.
QRectF paintBadgeShape(QPainter& painter, double contentWidth, const QColor& fill, int pixels) {
  const double height = std::round(pixels * (pixels < kSmallSide ? kSmallBadgeHeight : kBadgeHeight));
  const double width = std::min<double>(std::max(height, contentWidth + height * 0.45), pixels);
  const QRectF badge(pixels - width, pixels - height, width, height);
  const double ring = std::max(1.0, pixels * kRimWidth);
  painter.fillPath(capsule(badge.adjusted(-ring - 1, -ring - 1, ring + 1, ring + 1)), kRim);
  painter.fillPath(capsule(badge.adjusted(-ring, -ring, ring, ring)), kBadgeRing);
  painter.fillPath(capsule(badge), fill);
  return badge;
}

void paintCount(QPainter& painter, const QString& text, int pixels) {
  QFont font = badgeFont(pixels);
  const auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(text) <= pixels - 2; };
  // "99+" on the smallest pictures: digits on the pixel grid, where a smaller text would be a
  // smudge; elsewhere a smaller text, rather than one cut at the edge.
  const int gridWidth = pixels < kSmallSide && !fits() ? badgeDigitsWidth(text).value_or(0) : 0;
  while (gridWidth == 0 && font.pixelSize() > 1 && !fits()) font.setPixelSize(font.pixelSize() - 1);
  const double textWidth = gridWidth > 0 ? gridWidth : QFontMetricsF(font).horizontalAdvance(text);
  const QRectF badge = paintBadgeShape(painter, textWidth, kBadge, pixels);
  if (gridWidth > 0) {
    const QPointF corner = badge.center() - QPointF(gridWidth, kBadgeDigitHeight) / 2;
    return painter.fillPath(badgeDigits(text, static_cast<int>(std::round(corner.x())),
                                        static_cast<int>(std::round(corner.y()))), Qt::white);
  }
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

// An exclamation mark on whole pixels, a bar over a dot, centred in the badge: as crisp at 16
// pixels as at 64, where a glyph of the font would blur.
void paintWarning(QPainter& painter, int pixels) {
  const QRectF badge = paintBadgeShape(painter, 0, kUnseen, pixels);
  const double side = badge.height();
  // A stroke of a fifth of the badge, of the same parity as the badge's pixels so that it sits in
  // the very middle.
  double stroke = std::max(1.0, std::round(side / 5));
  if ((static_cast<int>(std::round(side)) - static_cast<int>(stroke)) % 2 != 0)
    stroke += side / 5 > stroke ? 1 : -1;
  stroke = std::max(1.0, stroke);
  const double left = std::round(badge.center().x() - stroke / 2);
  const double top = std::round(badge.top() + side * 0.18), bottom = std::round(badge.top() + side * 0.58);
  const double dot = bottom + std::max(1.0, std::round(side * 0.1));
  const double corner = stroke >= 4 ? stroke / 2 : 0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(left, top, stroke, bottom - top), corner, corner);
  painter.drawRoundedRect(QRectF(left, dot, stroke, stroke), corner, corner);
}

}  // namespace

QString trayBadge(std::int64_t leftovers) {
  return leftovers > 99 ? QStringLiteral("99+") : QString::number(leftovers);
}

TrayPicture trayPicture(const Store& store) {
  return {store.orphanCount(), store.firstLookFailure().has_value()};
}

QImage trayImage(const TrayPicture& picture, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const bool open = picture.leftovers > 0;
  const QImage& mask = dollMask(open, pixels);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintDoll(painter, mask, pixels);
  if (open) paintCount(painter, trayBadge(picture.leftovers), pixels);
  else if (picture.unseen) paintWarning(painter, pixels);
  return image;
}

QImage trayImage(std::int64_t leftovers, int pixels) {
  return trayImage(TrayPicture{leftovers, false}, pixels);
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
