/*
 * Stacks a picture area, a title and a text in one vertical layout. The picture area is the only
 * part with stretch, so the words take their height first and the picture gets what is left.
 */
#include "tour/slide.h"

#include <QVBoxLayout>

#include "controls/fonts.h"
#include "controls/text_view.h"
#include "tour/palette.h"

namespace {

constexpr int kPictureTop = 34;
constexpr int kPictureSides = 40;
constexpr double kTitlePoints = 24;
constexpr double kTitleTracking = -0.4;
constexpr int kTitleTop = 14;
constexpr double kTextPoints = 13.5;
constexpr double kTextLineSpacing = 3;
constexpr int kTextTop = 10;
constexpr int kTextBottom = 14;

}  // namespace

Slide::Slide(QString title, QString text, QWidget* picture, QWidget* parent)
    : QWidget(parent),
      m_picture(picture),
      m_title(new TextView(title, systemFont(kTitlePoints, Weight::Semibold), QColor(Qt::white), TextView::Fit::wrap)),
      m_text(new TextView(text, systemFont(kTextPoints), Palette::muted(), TextView::Fit::wrap)) {
  // The picture sits in a container with margins of 40 at the sides and 34 at the top. Only this
  // container stretches.
  auto* room = new QWidget;
  auto* roomLayout = new QVBoxLayout(room);
  roomLayout->setContentsMargins(kPictureSides, kPictureTop, kPictureSides, 0);
  // Centring keeps the picture at its own size inside the room rather than stretching it to fill
  // the room.
  roomLayout->addWidget(m_picture, 0, Qt::AlignCenter);

  m_title->setTracking(kTitleTracking);
  m_title->setAlignment(Qt::AlignHCenter);
  m_text->setLineSpacing(kTextLineSpacing);
  m_text->setAlignment(Qt::AlignHCenter);
  // Only the text is fixed at 470 points wide. The title wraps to whatever width the slide gives
  // it.
  m_text->setFixedWidth(kTextWidth);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(room, 1);
  // From top to bottom the fixed gaps are 14 above the title, 10 between title and text, and 14
  // below the text.
  layout->addSpacing(kTitleTop);
  layout->addWidget(m_title);
  layout->addSpacing(kTextTop);
  layout->addWidget(m_text, 0, Qt::AlignHCenter);
  layout->addSpacing(kTextBottom);
}
