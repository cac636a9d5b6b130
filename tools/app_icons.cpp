// The application's icon in the hicolor theme, drawn by the doll's own painting code at build
// time: tavlin_icons FOLDER SIZE...
// Writes FOLDER/SIZExSIZE/apps/tavlin.png for each size and FOLDER/scalable/apps/tavlin.svg.
// Needs no display.
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "controls/app_icon.h"
#include "controls/vizavedoza.h"

namespace {

// The closed doll, as the tray shows it while nothing is left over.
constexpr Vizavedoza kDoll{0};
constexpr int kGrid = 24;  // the doll's design grid, the SVG's view box

std::optional<int> size(const char* text) {
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || value < 1 || value > 4096) return std::nullopt;
  return value;
}

QString made(const QString& folder, const QString& file) {
  QDir().mkpath(folder);
  return folder + u'/' + file;
}

bool writePng(const QString& root, int side) {
  const QString name = QString::number(side);
  return appIconImage(side).save(made(root + u'/' + name + u'x' + name + QStringLiteral("/apps"), QStringLiteral("tavlin.png")),
                    "PNG");
}

bool writeSvg(const QString& root) {
  QSvgGenerator svg;
  svg.setFileName(made(root + QStringLiteral("/scalable/apps"), QStringLiteral("tavlin.svg")));
  svg.setSize(QSize(kGrid, kGrid));
  svg.setViewBox(QRect(0, 0, kGrid, kGrid));
  svg.setTitle(QStringLiteral("tavlin"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  // Without an application the painter's font has no size, which the file would carry into every
  // group as font-size="-1", an error to SVG readers. The doll draws no text.
  QFont font;
  font.setPointSize(12);
  painter.setFont(font);
  kDoll.paint(painter, QRectF(0, 0, kGrid, kGrid));
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavlin_icons FOLDER SIZE...\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  bool ok = writeSvg(root);
  for (int i = 2; i < argc; ++i) {
    const std::optional<int> side = size(argv[i]);
    if (!side) std::fprintf(stderr, "tavlin_icons: not a size: %s\n", argv[i]);
    ok = side && writePng(root, *side) && ok;
  }
  if (!ok) std::fprintf(stderr, "tavlin_icons: could not write every icon into %s\n", argv[1]);
  return ok ? 0 : 1;
}
