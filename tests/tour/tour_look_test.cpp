// The tour's own look and its sample pictures.
#include <QTest>
#include <gtest/gtest.h>

#include "controls/divider.h"
#include "controls/doll_view.h"
#include "controls/text_view.h"
#include "support/gui/animation_clock.h"
#include "support/gui/widget_world.h"
#include "tour/disk_picture.h"
#include "tour/leftover_picture.h"
#include "tour/menu_bar_picture.h"
#include "tour/page_dots.h"
#include "tour/palette.h"
#include "tour/picture_parts.h"
#include "tour/pill.h"
#include "tour/sessions_picture.h"
#include "tour/slide.h"
#include "tour/tour_button.h"

namespace {

class TourLook : public testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }
};

TEST_F(TourLook, FixedColoursWhateverTheAppearance) {
  EXPECT_EQ(Palette::page(), QColor(11, 13, 16));
  EXPECT_EQ(Palette::red(), QColor(239, 74, 60));
  EXPECT_EQ(Palette::yellow(), QColor(255, 194, 51));
  EXPECT_NEAR(Palette::card().alphaF(), 0.06, 1e-3);
  EXPECT_NEAR(Palette::line().alphaF(), 0.1, 1e-3);
  // The tour's widgets draw on the page colour even inside a light application.
  EXPECT_EQ(Palette::widgets().color(QPalette::Window), Palette::page());
  EXPECT_EQ(Palette::widgets().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(TourLook, ButtonsAndPills) {
  struct Row {
    bool primary, pressed;
    QColor text, fill;
    double opacity;
  };
  const Row rows[] = {
      {true, false, Palette::page(), Qt::white, 1.0},
      {false, false, Qt::white, withOpacity(Qt::white, 0.1), 1.0},
      {true, true, Palette::page(), Qt::white, 0.7},
      {false, true, Qt::white, withOpacity(Qt::white, 0.1), 0.7},
  };
  for (const Row& row : rows) {
    const TourButtonLook look = tourButtonLook({row.primary}, row.pressed);
    EXPECT_EQ(look.text, row.text);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_DOUBLE_EQ(look.opacity, row.opacity);
  }
  EXPECT_EQ(pillColours(true).text, QColor(Qt::white));
  EXPECT_EQ(pillColours(true).fill, Palette::red());
  EXPECT_EQ(pillColours(false).text, Palette::red());
  EXPECT_EQ(pillColours(false).fill, withOpacity(Palette::red(), 0.18));
}

TEST_F(TourLook, PictureCardKeepsItsWidthAndItsContentAtTheLeadingEdge) {
  PictureCard card;
  auto* narrow = new Pill("Kill");
  card.content()->addWidget(narrow, 0, Qt::AlignLeft);
  layOut(card);
  EXPECT_EQ(card.width(), 430);
  EXPECT_EQ(narrow->x(), 0);
}

TEST_F(TourLook, DividersAboveEveryLeftoverRowAndBetweenDiskRows) {
  LeftoverPicture leftovers({{"2d", "3000", "next dev", "812 MB"},
                             {"2d", "5173", "vite", "240 MB"},
                             {"1d", std::nullopt, "Google Chrome for Testing", "356 MB"}});
  EXPECT_EQ(descendants<Divider>(leftovers).size(), 3u);
  EXPECT_EQ(descendants<PortTag>(leftovers).size(), 2u);
  layOut(leftovers);
  // Without a port the command follows the age's 22-point box directly.
  const std::vector<TextView*> texts = descendants<TextView>(leftovers);
  const auto chrome = std::find_if(texts.begin(), texts.end(),
                                   [](TextView* text) { return text->text() == "Google Chrome for Testing"; });
  ASSERT_NE(chrome, texts.end());
  EXPECT_EQ((*chrome)->x(), 11 + 22 + 8);

  DiskPicture disk({{"a", "b", "1 GB", "Remove"}, {"c", "d", "2 GB", "Delete"}, {"e", "f", "3 GB", "Clear"}});
  EXPECT_EQ(descendants<Divider>(disk).size(), 2u);
  EXPECT_TRUE(descendants<Divider>(DiskPicture({{"a", "b", "1 GB", "Remove"}})).empty());
}

TEST_F(TourLook, OnlyTheIdleSessionHasAKillPill) {
  SessionsPicture sessions;
  const std::vector<Pill*> pills = descendants<Pill>(sessions);
  ASSERT_EQ(pills.size(), 1u);
  EXPECT_EQ(pills[0]->text(), "Kill");
  layOut(sessions);
  EXPECT_GT(pills[0]->mapTo(&sessions, QPoint()).y(), sessions.height() / 2);  // the second card
}

TEST_F(TourLook, MenuBarPictureOpensHalfASecondAfterItShowsAndStartsClosedWhenMadeAgain) {
  animation::setEnabled(true);
  for (int made = 0; made < 2; ++made) {
    MenuBarPicture picture;
    layOut(picture);
    EXPECT_FALSE(picture.open());
    EXPECT_EQ(picture.doll()->openness(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&picture] { return picture.open(); }, 2000));
  }
  animation::setEnabled(false);
  MenuBarPicture settled;
  layOut(settled);
  EXPECT_TRUE(settled.open());
  EXPECT_EQ(settled.doll()->openness(), 1);
}

// The doll, the item's box and icon, and the count all ride the one spring: held frame by frame,
// the strip is as open as the doll, its icon cross-fades and the count fades in as it goes.
TEST_F(TourLook, MenuBarItemOpensWithTheDollsSpring) {
  AnimationOn on;
  MenuBarPicture picture;
  picture.setPalette(Palette::widgets());
  layOut(picture);
  ASSERT_TRUE(QTest::qWaitFor([&picture] { return picture.open(); }, 2000));
  const Spring opening{1.1, 0.55, 0};
  const QSizeF size(MenuBarStrip::kWidth, MenuBarStrip::kHeight);
  const MenuBarStripLayout closed = menuBarStripLayout(0, size), open = menuBarStripLayout(1, size);
  double highest = 0;
  for (const int ms : {60, 150, 300, 600, 900, 1500}) {
    holdAnimationsAt(picture, ms);
    const double expected = springAt(opening, 0, 1, 0, ms / 1000.0).value;
    const double openness = picture.strip()->openness();
    EXPECT_NEAR(openness, expected, 1e-3) << ms;
    EXPECT_DOUBLE_EQ(openness, picture.doll()->openness()) << ms;
    const MenuBarStripLayout now = menuBarStripLayout(openness, size);
    EXPECT_DOUBLE_EQ(now.shown, std::min(openness, 1.0)) << ms;
    EXPECT_NEAR(now.item.width(), closed.item.width() + (open.item.width() - closed.item.width()) * openness, 1e-9);
    EXPECT_EQ(now.count, open.count) << ms;  // fading in where it stands
    highest = std::max(highest, openness);
    writePicture(picture, "menu-bar-opening-" + QString::number(ms));
  }
  EXPECT_LT(picture.strip()->openness() - 1, 0.05);
  EXPECT_GT(highest, 1.0);  // the spring overshoots, the fades do not
}

TEST_F(TourLook, MenuBarStripShowsTheCountOnlyWhenOpen) {
  const QSizeF strip(430, 34);
  const MenuBarStripLayout closed = menuBarStripLayout(0, strip);
  const MenuBarStripLayout open = menuBarStripLayout(1, strip);
  EXPECT_TRUE(closed.count.isEmpty());
  EXPECT_FALSE(open.count.isEmpty());
  EXPECT_EQ(closed.shown, 0);
  EXPECT_EQ(open.shown, 1);
  EXPECT_DOUBLE_EQ(closed.item.right(), open.item.right());  // it grows to the left
  EXPECT_GT(open.item.width(), closed.item.width());
  EXPECT_DOUBLE_EQ(closed.clock.right(), 430 - 14);
  EXPECT_DOUBLE_EQ(closed.icon.width(), 18);
  EXPECT_DOUBLE_EQ(closed.item.width(), 18 + 16);
  EXPECT_NEAR(closed.item.center().y(), 17, 1e-9);
  for (std::size_t i = 1; i < closed.symbols.size(); ++i)
    EXPECT_NEAR(closed.symbols[i].left() - closed.symbols[i - 1].right(), 15, 1e-9);
}

TEST_F(TourLook, SlideWrapsItsWordsAndGivesThePictureTheRest) {
  const QString longText = QString("A long text that goes on. ").repeated(12);
  auto* tallPicture = new QWidget;
  auto* shortPicture = new QWidget;
  Slide wordy("A title much wider than the whole page can ever hold on a single line", longText, tallPicture);
  Slide brief("Short", "Short.", shortPicture);
  for (Slide* slide : {&wordy, &brief}) {
    slide->resize(640, 420);
    layOut(*slide);
    expectNothingCut(*slide);
  }
  EXPECT_EQ(wordy.text()->width(), 470);
  EXPECT_GT(wordy.title()->lines(640).count, 1);
  EXPECT_GT(wordy.text()->lines(470).count, 3);
  EXPECT_LT(tallPicture->parentWidget()->height(), shortPicture->parentWidget()->height());
}

TEST_F(TourLook, PageDotsDrawTheShownPageLong) {
  const auto dots = pageDots(2, 2, 1);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    EXPECT_DOUBLE_EQ(dots[i].rect.width(), i == 2 ? 18 : 6);
    EXPECT_DOUBLE_EQ(dots[i].rect.height(), 6);
    EXPECT_EQ(dots[i].fill, i == 2 ? Palette::yellow() : withOpacity(Qt::white, 0.22));
  }
  EXPECT_DOUBLE_EQ(dots[4].rect.right(), 18 + 4 * 6 + 4 * 6);
  // Halfway through a change both dots are between their sizes.
  const auto moving = pageDots(0, 1, 0.5);
  EXPECT_DOUBLE_EQ(moving[0].rect.width(), 12);
  EXPECT_DOUBLE_EQ(moving[1].rect.width(), 12);
}

}  // namespace
