/*
 * Stacks one row per sample into the card, with a divider before every row but the first. Each row
 * has the title and detail on the left and, pushed right by a stretch, the size and its action
 * pill.
 */
#include "tour/disk_picture.h"

#include <QHBoxLayout>

#include "controls/divider.h"
#include "controls/fonts.h"
#include "controls/text_view.h"
#include "tour/palette.h"
#include "tour/picture_parts.h"
#include "tour/pill.h"

DiskPicture::DiskPicture(std::vector<Row> rows, QWidget* parent) : PictureCard(parent) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) content()->addWidget(new Divider(Palette::line()));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(11, 8, 11, 8);
    line->setSpacing(8);
    line->addLayout(titled(rows[i].title, rows[i].detail, systemFont(12, Weight::Medium)));
    line->addStretch(1);
    line->addWidget(new TextView(rows[i].size, systemFont(10.5, Weight::Regular, Design::Monospaced), Palette::muted()));
    line->addWidget(new Pill(rows[i].action));
    content()->addLayout(line);
  }
}
