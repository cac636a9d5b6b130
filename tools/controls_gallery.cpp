// Pictures of the controls at scale 2, to judge by eye: tavlin_gallery OUTPUT_FOLDER
// Writes controls.png, dolls.png, icons.png, symbols.png and logo.png. Runs off screen.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>

#include "controls/animation.h"
#include "controls/card.h"
#include "controls/doll_view.h"
#include "controls/fonts.h"
#include "controls/icon.h"
#include "controls/icon_button.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/symbol_svgs.h"
#include "controls/symbols.h"
#include "controls/tab_button.h"
#include "controls/theme.h"
#include "controls/widget_picture.h"
#include "tour/logo_strip.h"

namespace {

// A row of a card whose hover highlight must end at the card's rounded corners.
class HighlightRow : public QWidget {
 public:
  HighlightRow(QString text, bool highlighted) : m_text(std::move(text)), m_highlighted(highlighted) {
    setFixedHeight(30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip must be set before the fill, so the first and last rows' highlight stops at the
    // card's rounded corners instead of filling its square ones.
    clipToCard(painter, *this);
    const Theme& t = themeFor(*this);
    // The highlight is the theme's primary colour at 8 percent opacity, so it tracks whichever
    // appearance the row sits in.
    if (m_highlighted) painter.fillRect(rect(), withOpacity(t.primary, 0.08));
    painter.setPen(t.primary);
    painter.setFont(systemFont(12));
    painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter, m_text);
  }

 private:
  QString m_text;
  bool m_highlighted;
};

// Draws one template image in a colour, as a tray or the tour would.
class TemplateView : public QWidget {
 public:
  // The widget's size truncates the side to whole pixels, while painting keeps the fractional
  // side.
  TemplateView(QImage image, double side) : m_image(std::move(image)), m_side(side) {
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is tinted anew on each paint with the primary colour of the page it sits in, so
    // one image shows in each appearance's colour; smooth transform softens the scaling from the
    // render size down to the side.
    painter.drawImage(QRectF(0, 0, m_side, m_side), tinted(m_image, themeFor(*this).primary));
  }

 private:
  QImage m_image;
  double m_side;
};

// Draws one symbol at a given point size and weight, centred in a fixed 28 by 28 cell so the
// grid's columns line up whatever the symbol's extent.
class SymbolView : public QWidget {
 public:
  SymbolView(std::string name, double points, Weight weight) : m_symbol{std::move(name), points, weight} {
    setFixedSize(28, 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawSymbol(painter, QRectF(rect()).center(), m_symbol, themeFor(*this).primary);
  }

 private:
  SymbolSpec m_symbol;
};

// A page in one appearance holding `layout`, set in by 12 points.
QWidget* page(Appearance appearance, QLayout* layout, int spacing) {
  // The palette and auto-fill give each page the background of its own appearance, so a light and
  // a dark page can sit next to each other in one picture.
  auto* w = new QWidget;
  w->setPalette(paletteFor(appearance));
  w->setAutoFillBackground(true);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(spacing);
  w->setLayout(layout);
  return w;
}

// The button callbacks are empty lambdas, since nothing is clicked in a still picture.
QWidget* controls(Appearance appearance) {
  auto* column = new QVBoxLayout;

  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  // Only the first tab passes true, and the third argument is a number, zero or nullopt across the
  // tabs, so each case is seen once.
  bar->addWidget(new TabButton(QStringLiteral("Leftover"), "moon.zzz", 3, true, [] {}));
  bar->addWidget(new TabButton(QStringLiteral("Sessions"), "terminal", 1, false, [] {}));
  bar->addWidget(new TabButton(QStringLiteral("Disk"), "internaldrive", std::nullopt, false, [] {}));
  bar->addWidget(new TabButton(QStringLiteral("Settings"), "gearshape", 0, false, [] {}));
  bar->addWidget(new TabButton(QStringLiteral("About"), "info.circle", std::nullopt, false, [] {}));
  column->addLayout(bar);

  auto* pills = new QHBoxLayout;
  pills->setSpacing(8);
  pills->addWidget(new PillButton(QStringLiteral("Kill all leftovers"), {Hue::Red, false}));
  pills->addWidget(new PillButton(QStringLiteral("Kill them"), {Hue::Red, true}));
  pills->addWidget(new PillButton(QStringLiteral("Cancel"), {Hue::Secondary, false}));
  pills->addWidget(new PillButton(QStringLiteral("Restart now"), {Hue::Green, true}));
  pills->addStretch();
  column->addLayout(pills);

  auto* states = new QHBoxLayout;
  states->setSpacing(8);
  // These states are set directly rather than reached by interaction: disabled, held down, rotated
  // and pressed.
  auto* disabled = new PillButton(QStringLiteral("Disabled"), {Hue::Red, true});
  disabled->setEnabled(false);
  auto* pressed = new PillButton(QStringLiteral("Pressed"), {Hue::Red, false});
  pressed->setDown(true);
  auto* refresh = new IconButton({"arrow.clockwise", 12, Weight::Semibold});
  auto* spun = new IconButton({"arrow.clockwise", 12, Weight::Semibold});
  spun->setRotation(90);
  auto* down = new IconButton({"arrow.clockwise", 12, Weight::Semibold});
  down->setDown(true);
  // The casts give the initializer list one element type so the loop can take all five buttons.
  for (QWidget* b : {static_cast<QWidget*>(disabled), static_cast<QWidget*>(pressed),
                     static_cast<QWidget*>(refresh), static_cast<QWidget*>(spun), static_cast<QWidget*>(down)})
    states->addWidget(b);
  states->addStretch();
  column->addLayout(states);

  auto* card = new CardFrame(true);
  // Zero margins and spacing let the rows touch the card's edges and each other, which is what the
  // corner clipping is judged against.
  auto* rows = new QVBoxLayout(card);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(new HighlightRow(QStringLiteral("First row, highlighted to the corners"), true));
  rows->addWidget(new HighlightRow(QStringLiteral("Second row"), false));
  rows->addWidget(new HighlightRow(QStringLiteral("Last row, highlighted"), true));
  column->addWidget(card);
  QWidget* w = page(appearance, column, 12);
  w->setFixedWidth(480);
  return w;
}

QWidget* dolls(Appearance appearance) {
  auto* grid = new QGridLayout;
  int i = 0;
  // Ten values fill two rows of five, row i / 5 and column i % 5: 0.16 at i = 4 ends row 0 and
  // 0.21 at i = 5 starts row 1; the values run below 0 and above 1 as well.
  for (double o : {-0.3, 0.0, 0.06, 0.11, 0.16, 0.21, 0.3, 0.6, 1.0, 1.15}) {
    grid->addWidget(new DollView(96, o), i / 5, i % 5);
    ++i;
  }
  grid->addWidget(new DollView(36, 0.0), 2, 0);
  grid->addWidget(new DollView(36, 1.0), 2, 1);
  return page(appearance, grid, 8);
}

QWidget* icons(Appearance appearance) {
  auto* row = new QHBoxLayout;
  // Each side gets the closed then the open document, four views in all, rendered at 2 * side /
  // kPoints, twice the scale that side alone would need.
  for (double side : {18.0, 96.0})
    for (const QByteArray& document : {Icon::closedDocument(), Icon::openDocument()})
      row->addWidget(new TemplateView(Icon::render(document, 2 * side / Icon::kPoints), side), 0, Qt::AlignBottom);
  return page(appearance, row, 12);
}

QWidget* symbols(Appearance appearance) {
  auto* grid = new QGridLayout;
  int r = 0;
  // One row per symbol: its name in column 0, the four weights at 17 points in columns 1 to 4,
  // then 10 points medium in column 5.
  for (const SymbolSvg& s : symbolSvgs()) {
    auto* name = new QLabel(toQString(s.name));
    name->setFont(systemFont(11));
    grid->addWidget(name, r, 0);
    int c = 1;
    for (Weight weight : {Weight::Light, Weight::Regular, Weight::Semibold, Weight::Bold})
      grid->addWidget(new SymbolView(std::string(s.name), 17, weight), r, c++);
    grid->addWidget(new SymbolView(std::string(s.name), 10, Weight::Medium), r, c++);
    ++r;
  }
  return page(appearance, grid, 10);
}

// Puts the light page left of the dark one with no gap, so each picture compares both appearances.
QWidget* pair(QWidget* (*make)(Appearance)) {
  auto* both = new QWidget;
  auto* layout = new QHBoxLayout(both);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(make(Appearance::Light));
  layout->addWidget(make(Appearance::Dark));
  return both;
}

// The widget is deleted whether or not saving worked; the result is true only when saveWidgetPng
// returns no failure, whose message is printed otherwise.
bool save(QWidget* widget, const QString& path) {
  const auto failure = saveWidgetPng(*widget, path, 2);
  delete widget;
  if (failure) std::fprintf(stderr, "%s\n", failure->c_str());
  return !failure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavlin_gallery OUTPUT_FOLDER\n");
    return 2;
  }
  // The offscreen platform is set only when the caller chose none, and must be set before
  // QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // With animation off, every control paints in its settled state rather than part way through a
  // transition.
  animation::setEnabled(false);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());
  bool ok = save(pair(controls), out.filePath(QStringLiteral("controls.png")));
  // Each save runs before "&& ok", so one failure does not skip the later pictures; the exit code
  // is 1 if any failed.
  ok = save(pair(dolls), out.filePath(QStringLiteral("dolls.png"))) && ok;
  ok = save(pair(icons), out.filePath(QStringLiteral("icons.png"))) && ok;
  ok = save(pair(symbols), out.filePath(QStringLiteral("symbols.png"))) && ok;
  ok = logo_strip::render().save(out.filePath(QStringLiteral("logo.png"))) && ok;
  return ok ? 0 : 1;
}
