// Pictures of the tour's pages and its pointer at scale 2 into $TAVLIN_PICTURES when it is set, to
// be looked at; each also checks that the page lays out to its size without anything cut.
#include <QRegion>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "controls/animation.h"
#include "controls/text_view.h"
#include "controls/theme.h"
#include "support/gui/animation_clock.h"
#include "support/gui/widget_world.h"
#include "tour/pointer_view.h"
#include "tour/welcome_view.h"

namespace {

TEST(Pictures, TourPages) {
  WidgetWorld tour;
  tour.leftovers(2, 10ull << 20);
  for (int page = 0; page < 5; ++page) {
    WelcomeView view(*tour.bridge, [](bool) {}, page);
    layOut(view);
    EXPECT_EQ(view.size(), QSize(640, 500));
    expectNothingCut(view);
    writePicture(view, "welcome-" + QString::number(page + 1));
  }
}

TEST(Pictures, Pointer) {
  ensureGuiApp();
  struct Row {
    const char* name;
    double aim;
    bool above;
  };
  // Under an item, and over one at the bottom right corner of the screen.
  for (const Row& row : {Row{"pointer", PointerView::kWidth / 2.0, false}, Row{"pointer-over-corner", 140, true}}) {
    PointerView pointer;
    pointer.aim(row.aim, row.above);
    pointer.setPalette(paletteFor(Appearance::Dark));
    layOut(pointer);
    const QRectF badge = pointer.badge();
    EXPECT_GE(badge.left(), 0);
    EXPECT_LE(badge.right(), PointerView::kWidth);
    EXPECT_GE(badge.top() - (row.above ? 8 : 0), 0);  // whole in its window, with a margin
    EXPECT_LE(badge.bottom() + (row.above ? 0 : 8), PointerView::kHeight);
    writePicture(pointer, row.name);
  }
}

// Without a compositor a see-through pixel shows black: the window is opaque and cut to its
// badge, and it bobs as a whole, so its shape never has to follow the badge.
TEST(Pictures, PointerWindowIsCutToItsBadgeAndBobsAsAWhole) {
  ensureGuiApp();
  auto* pointer = new PointerView;
  pointer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  pointer->hangAt(QPoint(200, 30));
  const QRegion resting = pointer->mask();
  {
    AnimationOn on;
    pointer->show();
    for (const auto& [ms, y] : {std::pair{0, 38}, {350, 34}, {700, 30}, {1400, 38}}) {
      holdAnimationsAt(*pointer, ms);
      EXPECT_EQ(pointer->pos(), QPoint(200, y)) << ms;
      EXPECT_EQ(pointer->mask(), resting) << ms;
    }
  }
  EXPECT_FALSE(pointer->testAttribute(Qt::WA_TranslucentBackground));
  const QRect badge = pointer->badge().toAlignedRect();
  const QRect shown = resting.boundingRect();
  EXPECT_LE(std::abs(shown.top() - badge.top()), 2);
  EXPECT_LE(std::abs(shown.width() - badge.width()), 2);
  EXPECT_LE(std::abs(shown.height() - badge.height()), 2);
  EXPECT_FALSE(resting.contains(QPoint(badge.left(), badge.top())));  // a rounded corner
  EXPECT_FALSE(resting.contains(QPoint(0, PointerView::kHeight - 1)));
  // Every pixel the shape lets through is the badge's, in full.
  QImage image(pointer->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  pointer->render(&image, resting.boundingRect().topLeft(), QRegion(), QWidget::DrawChildren);
  for (const QRect& part : resting)
    for (const QPoint at : {part.topLeft(), part.topRight(), part.bottomLeft(), part.bottomRight()})
      EXPECT_EQ(image.pixelColor(at).alpha(), 255) << at.x() << ", " << at.y();
  pointer->hide();
  delete pointer;
}

}  // namespace
