/*
 * Lays out one process line as rectangles, all centred on the same mid-height. From the left come
 * the chevron, the 28-point age and an optional ports capsule; from the right come the end mark
 * and the memory. The command gets whatever width is left between them. The fonts are defined here
 * so painting and measuring use the same ones. procLineEnd finds the end box without measuring
 * text, so the row can place its kill mark and spinner cheaply.
 */
#include "panel/proc_line_geometry.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/shown_text.h"
#include "controls/symbols.h"

namespace {

constexpr double kInsetX = 10;
constexpr double kInsetY = 6;
constexpr double kSpacing = 8;
constexpr double kAgeWidth = 28;
constexpr double kPortsInsetX = 5;
constexpr double kPortsInsetY = 1.5;
constexpr double kMinSpacer = 4;
constexpr double kSpinnerSide = 16;

double textWidth(const QFont& font, const std::string& text) {
  return QFontMetricsF(font).horizontalAdvance(asOneLine(toQString(text)));
}

double endWidth(EndMark end) {
  switch (end) {
    case EndMark::spinner: return kSpinnerSide;
    case EndMark::lock: return symbolSide(kLockPoints);
    case EndMark::killButton: return symbolSide(kKillMarkPoints);
  }
  // Reached only for a value outside the enum's three cases.
  return 0;
}

}  // namespace

QFont procAgeFont() {
  return systemFont(11, Weight::Regular, Design::Monospaced);
}
QFont procPortsFont() {
  return systemFont(10.5, Weight::Medium, Design::Monospaced);
}
QFont procCommandFont() {
  return systemFont(11.5, Weight::Regular, Design::Monospaced);
}
QFont procMemoryFont(bool heavy) {
  return systemFont(10.5, heavy ? Weight::Semibold : Weight::Regular, Design::Monospaced);
}

namespace {

// Every row is as tall as its tallest possible part, so a row keeps its height whatever its end mark
// shows.
double lineHeight() {
  // The command font alone may be shorter than the padded ports capsule or the 16-point spinner,
  // hence the maximum over all of them.
  const double content = std::max({symbolSide(kKillMarkPoints), kSpinnerSide, QFontMetricsF(procCommandFont()).height(),
                                    QFontMetricsF(procPortsFont()).height() + 2 * kPortsInsetY});
  return content + 2 * kInsetY;
}

}  // namespace

int procLineHeight() {
  return static_cast<int>(std::ceil(lineHeight()));
}

QRectF procLineEnd(EndMark end, double width) {
  // The spinner box is a fixed 16 points square; the lock and the kill mark use their symbol side.
  const double side = endWidth(end), height = end == EndMark::spinner ? kSpinnerSide : side;
  return {width - kInsetX - side, (lineHeight() - height) / 2, side, height};
}

ProcLineGeometry procLineGeometry(const ProcLine& line, double width) {
  ProcLineGeometry g;
  g.height = lineHeight();
  const double mid = g.height / 2;
  const auto box = [mid](double left, double w, double h) { return QRectF(left, mid - h / 2, w, h); };

  double x = kInsetX;
  const double chevron = symbolSide(kChevronPoints);
  g.chevron = box(x, chevron, chevron);
  x += chevron + kSpacing;
  g.age = box(x, kAgeWidth, QFontMetricsF(procAgeFont()).height());
  x += kAgeWidth + kSpacing;
  if (line.ports) {
    const double w = textWidth(procPortsFont(), *line.ports) + 2 * kPortsInsetX;
    g.ports = box(x, w, QFontMetricsF(procPortsFont()).height() + 2 * kPortsInsetY);
    x += w + kSpacing;
  }

  g.end = procLineEnd(line.end, width);
  double right = g.end.left() - kSpacing;
  const double memory = textWidth(procMemoryFont(line.heavy), line.memory);
  g.memory = box(right - memory, memory, QFontMetricsF(procMemoryFont(line.heavy)).height());
  // Between the command and the memory: a spacing, the spacer of at least 4 points, a spacing.
  right -= memory + kSpacing + kMinSpacer + kSpacing;
  // The width is clamped to zero when the fixed parts already meet. For example, width 320 with a
  // spinner puts the end at 294 and a 40-point memory at 246 to 286. The command may then reach
  // 226, so starting from x = 70 it gets at most 156 points.
  const double commandWidth = std::clamp(textWidth(procCommandFont(), line.command), 0.0, std::max(0.0, right - x));
  g.command = box(x, commandWidth, QFontMetricsF(procCommandFont()).height());
  return g;
}
