/*
 * Fills the card with a fixed header for one sample session, then a divider and a row for each
 * sample process; an empty list leaves the header alone. Rows show the age, an optional port, the
 * command and, pushed right, the memory.
 */
#include "tour/leftover_picture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/divider.h"
#include "controls/fonts.h"
#include "controls/shapes.h"
#include "controls/text_view.h"
#include "tour/palette.h"
#include "tour/picture_parts.h"
#include "tour/pill.h"

namespace {

// The age column keeps one width in every row, so ports and commands start at the same place
// whatever the age text.
constexpr int kAgeWidth = 22;

QWidget* header() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(11, 8, 11, 8);
  layout->setSpacing(8);
  layout->addLayout(
      titled(QStringLiteral("Fix the checkout flow"), QStringLiteral("shop  \u00b7  3 processes  \u00b7  1.4 GB")));
  layout->addStretch(1);
  layout->addWidget(new Pill(QStringLiteral("Kill 3")));
  return row;
}

QWidget* processRow(const LeftoverPicture::Row& sample) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(11, 6, 11, 6);
  layout->setSpacing(8);
  auto* age = new TextView(sample.age, systemFont(11, Weight::Regular, Design::Monospaced), Palette::muted());
  age->setFixedWidth(kAgeWidth);
  layout->addWidget(age);
  // Rows without a port leave out the tag, and their command starts where the tag would be.
  if (sample.port) layout->addWidget(new PortTag(*sample.port));
  layout->addWidget(new TextView(sample.command, systemFont(11.5, Weight::Regular, Design::Monospaced), QColor(Qt::white)));
  layout->addStretch(1);
  layout->addWidget(new TextView(sample.memory, systemFont(10.5, Weight::Regular, Design::Monospaced), Palette::muted()));
  return row;
}

}  // namespace

LeftoverPicture::LeftoverPicture(std::vector<Row> rows, QWidget* parent) : PictureCard(parent) {
  content()->addWidget(header());
  for (const Row& sample : rows) {
    content()->addWidget(new Divider(Palette::line()));
    content()->addWidget(processRow(sample));
  }
}
