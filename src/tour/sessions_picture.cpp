/*
 * Stacks two sample session rows, each a card of its own, 8 points apart and centred. Each row
 * puts a coloured dot next to a title and detail. Only the row marked idle gets a "Kill" pill,
 * pushed to the trailing edge.
 */
#include "tour/sessions_picture.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/dot.h"
#include "controls/theme.h"
#include "tour/picture_card.h"
#include "tour/picture_parts.h"
#include "tour/pill.h"

SessionsPicture::SessionsPicture(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& dark = theme(Appearance::Dark);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // The working session takes the theme's dark green and no pill.
  layout->addWidget(row(dark.green, QStringLiteral("Refactor billing"),
                        QStringLiteral("api  \u00b7  working  \u00b7  open 2h  \u00b7  410 MB"), false),
                    0, Qt::AlignHCenter);
  // The idle session takes dark orange and passes `idle` as true, which is what adds its "Kill"
  // pill.
  layout->addWidget(row(dark.orange, QStringLiteral("Landing page copy"),
                        QStringLiteral("website  \u00b7  idle 3h  \u00b7  open 5h  \u00b7  380 MB"), true),
                    0, Qt::AlignHCenter);
}

PictureCard* SessionsPicture::row(const QColor& color, const QString& title, const QString& detail, bool idle) {
  auto* card = new PictureCard;
  auto* line = new QHBoxLayout;
  // Insets the row 11 points at the sides and 8 points at the top and bottom from the card's
  // edges.
  line->setContentsMargins(11, 8, 11, 8);
  line->setSpacing(9);
  line->addWidget(new Dot(color, 8));
  line->addLayout(titled(title, detail));
  // The stretch takes up the free width, so the pill sits at the card's trailing edge and the text
  // keeps its natural width.
  line->addStretch(1);
  if (idle) line->addWidget(new Pill(QStringLiteral("Kill")));
  card->content()->addLayout(line);
  return card;
}
