/*
 * Tests the shared controls: tab buttons, pill buttons, the round icon button, cards, the toggle
 * switch, the text view and widget pictures. Most tests first check a pure look function, which
 * maps a state and a theme to colours and opacity. They then build the real widget to check its
 * geometry, the area that takes clicks or the pixels it paints. The fixture makes sure a GUI
 * application exists before any widget is made. Clicks go through the local helper, which sends a
 * press and a release straight to the widget, so no window has to be shown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

#include "controls/card.h"
#include "controls/icon_button.h"
#include "controls/pill_button.h"
#include "controls/tab_button.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "controls/widget_picture.h"
#include "support/gui/focus_rings.h"
#include "support/gui/gui_app.h"
#include "support/gui/shows_whole.h"

namespace {

// The light theme is the reference that every look and colour check here compares against.
const Theme& light() {
  return theme(Appearance::Light);
}

// A press and a release at one point, as a click of the left button.
void click(QWidget& widget, QPoint at) {
  // The global point is mapped from the widget, so handlers that read either coordinate see the
  // same spot. The press carries LeftButton among the held buttons and the release carries none,
  // as a real click would.
  const QPointF local(at), global(widget.mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

class Controls : public testing::Test {
 protected:
  // Widgets cannot be constructed without a QApplication, so one is ensured before each test.
  void SetUp() override { ensureGuiApp(); }
};

// No count, a count of 0 and a negative count all hide the badge, so only 1 or more shows it. A
// shown badge also takes room, which makes the size hint wider than the same tab's hint with no
// count.
TEST_F(Controls, TabBadgeShowsForACountOfOneOrMore) {
  EXPECT_FALSE(tabButtonLook(true, std::nullopt, light()).showsBadge);
  EXPECT_FALSE(tabButtonLook(true, 0, light()).showsBadge);
  EXPECT_FALSE(tabButtonLook(true, -2, light()).showsBadge);
  EXPECT_TRUE(tabButtonLook(false, 1, light()).showsBadge);

  TabButton none("Disk", "internaldrive", 0, false, {});
  TabButton one("Sessions", "terminal", 1, false, {});
  EXPECT_TRUE(none.geometry(QRectF(0, 0, 90, 28)).badge.isEmpty());
  EXPECT_FALSE(one.geometry(QRectF(0, 0, 90, 28)).badge.isEmpty());
  EXPECT_GT(one.sizeHint().width(), TabButton("Sessions", "terminal", std::nullopt, false, {}).sizeHint().width());
}

TEST_F(Controls, SelectedTabIsTintedAndDarkensItsBadge) {
  const TabButtonLook on = tabButtonLook(true, 3, light());
  const TabButtonLook off = tabButtonLook(false, 3, light());
  // The badge fill is the primary colour's alpha scaled by 0.18 when the tab is selected and by
  // 0.1 when it is not. A selected background is the accent at 0.28 alpha, and an unselected one
  // is fully transparent.
  EXPECT_NEAR(on.badgeFill.alphaF(), light().primary.alphaF() * 0.18, 1e-3);
  EXPECT_NEAR(off.badgeFill.alphaF(), light().primary.alphaF() * 0.1, 1e-3);
  EXPECT_EQ(on.background.rgb(), light().accent.rgb());
  EXPECT_NEAR(on.background.alphaF(), 0.28, 1e-3);
  EXPECT_EQ(off.background.alpha(), 0);
  EXPECT_EQ(on.foreground, light().primary);
  EXPECT_EQ(off.foreground, light().secondary);
}

TEST_F(Controls, TabContentIsCentredInTheFullWidth) {
  TabButton tab("About", "info.circle", std::nullopt, false, {});
  const TabButtonGeometry g = tab.geometry(QRectF(0, 0, 200, 28));
  // Mirrors the icon's right reach, taken as the title's left edge minus a 4-point gap, about the
  // icon centre to get its left edge. The content is centred when this left margin equals the
  // 200-wide rect's right margin.
  const double left = g.iconCentre.x() - (g.title.left() - 4 - g.iconCentre.x());
  EXPECT_NEAR(left, 200 - g.title.right(), 1e-6);
  EXPECT_EQ(tab.sizeHint().height(), static_cast<int>(std::ceil(g.title.height() + 12)));
}

TEST_F(Controls, AClickAnywhereOnATabRunsItsAction) {
  int runs = 0;
  TabButton tab("Leftover", "moon.zzz", 2, true, [&runs] { ++runs; });
  tab.resize(120, 28);
  // (1, 1) and (118, 26) sit near opposite corners of the 120 × 28 tab, so two runs show that the
  // whole rectangle takes the click.
  click(tab, QPoint(1, 1));
  click(tab, QPoint(118, 26));
  EXPECT_EQ(runs, 2);
}

TEST_F(Controls, PillColoursFollowTintAndFill) {
  const Theme& t = light();
  const PillLook neutral = pillLook({Hue::Secondary, false}, true, false, t);
  EXPECT_EQ(neutral.text, t.primary);
  EXPECT_EQ(neutral.fill, withOpacity(t.primary, 0.1));
  const PillLook red = pillLook({Hue::Red, false}, true, false, t);
  EXPECT_EQ(red.text, t.red);
  EXPECT_EQ(red.fill, withOpacity(t.red, 0.16));
  for (Hue tint : {Hue::Red, Hue::Green, Hue::Secondary}) {
    const PillLook filled = pillLook({tint, true}, true, false, t);
    EXPECT_EQ(filled.text, QColor(255, 255, 255));
    EXPECT_EQ(filled.fill, color(t, tint));
  }
}

TEST_F(Controls, PillOpacityForDisabledAndPressed) {
  const Theme& t = light();
  // Disabled always gives 0.4, whether or not the pill is pressed. Pressed and enabled gives 0.6,
  // and idle gives 1.0.
  EXPECT_DOUBLE_EQ(pillLook({Hue::Red, false}, false, false, t).opacity, 0.4);
  EXPECT_DOUBLE_EQ(pillLook({Hue::Red, false}, false, true, t).opacity, 0.4);
  EXPECT_DOUBLE_EQ(pillLook({Hue::Red, false}, true, true, t).opacity, 0.6);
  EXPECT_DOUBLE_EQ(pillLook({Hue::Red, false}, true, false, t).opacity, 1.0);

  PillButton pill("Kill", {Hue::Red, false});
  pill.setEnabled(false);
  pill.setDown(true);
  EXPECT_DOUBLE_EQ(pill.look().opacity, 0.4);
}

TEST_F(Controls, DisabledPillFadesAsOneLayer) {
  // Text over its capsule at 0.4 as a group: no pixel is more opaque than the capsule at 0.4.
  PillButton pill("Kill them", {Hue::Red, true});
  pill.setEnabled(false);
  pill.resize(pill.sizeHint());
  // A surface at twice the size with a device pixel ratio of 2 lets the pill paint at its logical
  // size. The brightest alpha is then 0.4 × 255 = 102, within 2.
  QImage image(pill.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  pill.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  int most = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
  EXPECT_NEAR(most, 102, 2);
}

TEST_F(Controls, OnlyTheCapsuleTakesAPillClick) {
  PillButton pill("Cancel", {Hue::Secondary, false});
  pill.resize(80, 22);
  int clicks = 0;
  QObject::connect(&pill, &QAbstractButton::clicked, &pill, [&clicks] { ++clicks; });
  // (0, 0) of the 80 × 22 pill lies outside the rounded end, while (2, 11) sits on that end's
  // middle, inside the capsule.
  click(pill, QPoint(0, 0));
  EXPECT_EQ(clicks, 0);
  click(pill, QPoint(40, 11));
  click(pill, QPoint(2, 11));
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, IconButtonIsACircleThatDarkensWhilePressed) {
  EXPECT_EQ(iconButtonLook(false, light()).circle, withOpacity(light().primary, 0.08));
  EXPECT_EQ(iconButtonLook(true, light()).circle, withOpacity(light().primary, 0.16));
  EXPECT_EQ(iconButtonLook(false, light()).foreground, light().secondary);

  IconButton button({"arrow.clockwise", 12, Weight::Semibold});
  // The button sizes itself to 26 × 26 without a resize. (1, 1) falls outside its circle and (13,
  // 13) is the centre.
  EXPECT_EQ(button.size(), QSize(26, 26));
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, &button, [&clicks] { ++clicks; });
  click(button, QPoint(1, 1));
  EXPECT_EQ(clicks, 0);
  click(button, QPoint(13, 13));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, CardFillsAndEdgesInsideItsShape) {
  QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  // A black primary makes the shades easy to read: 5 % black over white gives 255 × 0.95 ≈ 242.
  // The 8 % edge over that fill gives 242 × 0.92 ≈ 222.
  Theme black = light();
  black.primary = QColor(0, 0, 0);
  paintCard(painter, QRectF(0, 0, 100, 60), black);
  painter.end();
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));      // outside the rounded corner
  EXPECT_NEAR(qRed(image.pixel(50, 30)), 242, 1);          // 5 % black
  EXPECT_NEAR(qRed(image.pixel(50, 0)), 222, 2);           // 8 % edge over the fill
  EXPECT_NEAR(qRed(image.pixel(50, 1)), 242, 1);           // the edge is one point, inside
}

// A row that paints itself black through the card's clip.
class FilledRow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    clipToCard(painter, *this);
    painter.fillRect(rect(), Qt::black);
  }
};

TEST_F(Controls, RowsOfAClippingCardEndAtItsCorners) {
  // The centre is black either way. The corner pixel turns black only when the card does not clip
  // its rows.
  for (bool clips : {true, false}) {
    CardFrame card(clips);
    card.setPalette(paletteFor(Appearance::Light));
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FilledRow);
    card.resize(120, 40);
    const QImage picture = renderWidget(card, 1);
    EXPECT_EQ(picture.pixel(60, 20), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(0, 0) == qRgb(0, 0, 0), !clips);
  }
}

TEST_F(Controls, SwitchTellsOnlyUserClicksAndShowsTheModelWithoutThem) {
  ToggleSwitch toggle("Launch at login", systemFont(12));
  toggle.resize(toggle.sizeHint());
  std::vector<bool> clicked;
  QObject::connect(&toggle, &QAbstractButton::clicked, &toggle, [&clicked](bool on) { clicked.push_back(on); });
  // A programmatic setChecked does not emit clicked. The first click, on the label, turns the
  // switch off, and the second, on the track, turns it back on.
  toggle.setChecked(true);  // the model's state, shown
  EXPECT_TRUE(clicked.empty());
  click(toggle, QPoint(2, toggle.height() / 2));  // the label takes the click too
  click(toggle, toggle.track().center().toPoint());
  EXPECT_EQ(clicked, (std::vector<bool>{false, true}));

  const Theme& t = light();
  // With a first argument of 1 the track is the tint. With 0 it is primary at 0.14, and a disabled
  // switch draws at 0.4 opacity.
  EXPECT_EQ(toggleLook(1, true, t.red, t.primary, t).track, t.red);
  EXPECT_EQ(toggleLook(0, true, t.red, t.primary, t).track, withOpacity(t.primary, 0.14));
  EXPECT_DOUBLE_EQ(toggleLook(1, false, t.red, t.primary, t).opacity, 0.4);
  EXPECT_EQ(toggle.look().track, t.accent);  // on, untinted
}

TEST_F(Controls, SwitchShowsItsWholeFocusRingOnlyAfterKeyboardNavigation) {
  QWidget window;
  window.resize(300, 120);
  auto* other = new ToggleSwitch("Launch at login", systemFont(12), &window);
  auto* toggle = new ToggleSwitch("Check automatically", systemFont(12), &window);
  toggle->move(0, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(window.isActiveWindow());
  // Sends the key to the given target, not to whichever widget holds the focus.
  const auto press = [](QWidget& target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  };
  // A control the mouse used is hidden (as the list of the last session is): Qt hands its focus
  // on as if by Tab.
  const auto removeClicked = [&] {
    auto* gone = new ToggleSwitch("End it", systemFont(12), &window);
    gone->move(0, 80);
    gone->show();
    // Putting toggle right after gone in the tab order means that hiding gone while it holds
    // mouse-given focus hands that focus to toggle.
    QWidget::setTabOrder(gone, toggle);
    click(*gone, QPoint(2, gone->height() / 2));
    gone->setFocus(Qt::MouseFocusReason);
    gone->hide();
    delete gone;
  };
  struct Case {
    const char* how;
    std::function<void()> move;
    bool ring;
  };
  // In this order: each focus comes from the other switch or from a removed one.
  for (const Case& c : std::initializer_list<Case>{
           {"the window's first control, no key pressed", [&] { toggle->setFocus(Qt::ActiveWindowFocusReason); }, false},
           {"Tab", [&] { press(*other, Qt::Key_Tab); }, true},
           {"the window back: as it was", [&] { toggle->setFocus(Qt::ActiveWindowFocusReason); }, true},
           {"handed on by a hidden control after a click", removeClicked, false},
           {"Backtab", [&] { press(*other, Qt::Key_Backtab); }, true},
           {"a click", [&] { toggle->setFocus(Qt::MouseFocusReason); }, false},
       }) {
    // Each case starts with the other switch holding the focus, so the move under test is the only
    // way into toggle. The third case shows that a window's ActiveWindowFocusReason keeps the
    // ring's last state, instead of always hiding it.
    other->setFocus(Qt::OtherFocusReason);
    c.move();
    ASSERT_TRUE(toggle->hasFocus()) << c.how;
    ASSERT_NE(focusRingOf(*toggle), nullptr) << c.how;
    EXPECT_EQ(focusRingOf(*toggle)->shown(), c.ring) << c.how;
    EXPECT_EQ(ringShows(*toggle), c.ring) << c.how;
  }

  // Whole: the ring reaches past the switch's right edge, beside the track's middle.
  other->setFocus(Qt::OtherFocusReason);
  press(*other, Qt::Key_Tab);
  ASSERT_TRUE(ringShows(*toggle));
  const QImage picture = renderWidget(window, 2);
  // The point is 1.5 points past the switch's right edge at the track's mid-height, mapped into
  // window coordinates and then doubled for the 2x picture.
  const QPointF beside = toggle->mapTo(&window, QPointF(toggle->width() + 1.5, toggle->track().center().y()));
  const QColor ring = picture.pixelColor((beside * 2).toPoint());
  EXPECT_NE(ring.rgb(), window.palette().color(QPalette::Window).rgb());
  EXPECT_GT(ring.blue(), ring.red());  // the accent's blue
  // The picture is written only when the variable names a non-empty folder.
  if (const QString folder = qEnvironmentVariable("TAVLIN_PICTURES"); !folder.isEmpty())
    picture.save(folder + "/focus-ring.png");
}

TEST_F(Controls, TextIsCutOnOneLineAndWrappedOtherwiseAndSaysWhetherAllShows) {
  const QString words = QStringLiteral("Nothing is removed without a click, and nothing leaves this computer.");
  for (const TextView::Fit fit : {TextView::Fit::tail, TextView::Fit::middle, TextView::Fit::wrap}) {
    TextView text(words, systemFont(11), Hue::Secondary, fit);
    text.resize(text.sizeHint());
    EXPECT_TRUE(showsWhole(text));
    // At a third of the hinted width, a single-line fit must cut the text. A wrapped one needs at
    // least three lines.
    const int narrow = text.sizeHint().width() / 3;
    // Only a view that reports height-for-width gets a new height. The others keep their current
    // height, so they can only cut.
    text.resize(narrow, text.hasHeightForWidth() ? text.heightForWidth(narrow) : text.height());
    // One line is cut short; a wrapped text grows to three lines or more and still shows it all.
    EXPECT_EQ(showsWhole(text), fit == TextView::Fit::wrap);
    EXPECT_EQ(text.height() >= 3 * text.sizeHint().height(), fit == TextView::Fit::wrap);
  }

  TextView freed(QStringLiteral("Freed 1 GB"), systemFont(11.5), Hue::Green);
  const int plain = freed.sizeHint().width();
  freed.setSymbol(SymbolSpec{"checkmark.circle.fill", 11.5});
  // The symbol adds its side plus a gap, so the hint grows by more than the side alone.
  EXPECT_GT(freed.sizeHint().width(), plain + symbolSide(11.5));  // the symbol and its gap
  EXPECT_EQ(freed.hue(), Hue::Green);
  // An explicit ink colour clears the named hue to nullopt.
  freed.setInk(QColor(Qt::white));
  EXPECT_EQ(freed.hue(), std::nullopt);
}

TEST_F(Controls, WidgetPicturesAreAtScaleTwo) {
  PillButton pill("Restart now", {Hue::Green, true});
  const QImage picture = renderWidget(pill, 2);
  EXPECT_EQ(picture.size(), pill.size() * 2);
  EXPECT_EQ(picture.devicePixelRatio(), 2);
  // Six pixels in at scale 2 is 3 points inside the filled green capsule, so the colour must match
  // the theme's green exactly.
  const QRgb middle = picture.pixel(6, picture.height() / 2);
  EXPECT_EQ(middle, light().green.rgb());
}

}  // namespace
