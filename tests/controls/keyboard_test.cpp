// Every shared control from the keyboard: Tab reaches it and shows its ring, Space and Return act
// (Up and Down on the stepper), a click shows no ring and hides one that showed, and Tab after the
// click shows it again. Also the reading order Tab follows and the hand-over of the focus when a
// control gives its place to another.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "controls/focus_ring.h"
#include "controls/fonts.h"
#include "controls/icon_button.h"
#include "controls/pill_button.h"
#include "controls/reading_order.h"
#include "controls/stepper.h"
#include "controls/symbol_button.h"
#include "controls/tab_button.h"
#include "controls/toggle_switch.h"
#include "support/gui/focus_rings.h"
#include "support/gui/gui_app.h"

namespace {

QWidget* focus() {
  return QApplication::focusWidget();
}

void key(int which) {
  QTest::keyClick(focus(), static_cast<Qt::Key>(which));
}

// A window that walks its controls in reading order, as the panel does.
class Window : public QWidget {
 protected:
  bool focusNextPrevChild(bool next) override { return focusNextInReadingOrder(*this, next); }
};

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    owned = std::make_unique<Window>();
  }

  // Shows the window with the controls in a row and makes it the active one.
  void open(std::initializer_list<QWidget*> controls) {
    auto* row = new QHBoxLayout(&window());
    for (QWidget* control : controls) row->addWidget(control);
    window().show();
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(window().isActiveWindow());
  }

  std::unique_ptr<Window> owned;
  Window& window() { return *owned; }
};

TEST_F(Keyboard, EveryControlTakesTabShowsItsRingAndActsOnItsKeys) {
  struct Case {
    const char* what;
    std::function<QWidget*(int& acted)> make;
    std::vector<int> keys;  // each acts once
  };
  const auto button = [](QAbstractButton* made, int& acted) {
    QObject::connect(made, &QAbstractButton::clicked, made, [&acted] { ++acted; });
    return made;
  };
  const std::vector<Case> cases{
      {"pill", [&](int& n) { return button(new PillButton("Kill", {Hue::Red, false}), n); },
       {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}},
      {"tab", [](int& n) { return new TabButton("Disk", "internaldrive", 2, false, [&n] { ++n; }); },
       {Qt::Key_Space, Qt::Key_Return}},
      {"round symbol button", [&](int& n) { return button(new IconButton({"arrow.clockwise", 12}), n); },
       {Qt::Key_Space, Qt::Key_Return}},
      {"bare symbol", [&](int& n) { return button(new SymbolButton({"xmark.circle.fill", 12}, Hue::Red), n); },
       {Qt::Key_Space, Qt::Key_Return}},
      {"switch", [&](int& n) { return button(new ToggleSwitch("Launch at login", systemFont(12)), n); },
       {Qt::Key_Space, Qt::Key_Return}},
      {"stepper",
       [](int& n) {
         auto* stepper = new Stepper;
         QObject::connect(stepper, &Stepper::stepped, stepper, [&n] { ++n; });
         return stepper;
       },
       {Qt::Key_Up, Qt::Key_Down}},
  };
  for (const Case& c : cases) {
    Window host;
    int acted = 0;
    auto* before = new PillButton("Before", {});
    QWidget* control = c.make(acted);
    auto* row = new QHBoxLayout(&host);
    row->addWidget(before);
    row->addWidget(control);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(host.isActiveWindow()) << c.what;

    before->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), control) << c.what;
    EXPECT_TRUE(ringShows(*control)) << c.what;
    for (const int k : c.keys) key(k);
    EXPECT_EQ(acted, static_cast<int>(c.keys.size())) << c.what;

    // A click on the focused control acts and hides the ring; Tab shows it again.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 4));
    EXPECT_FALSE(ringShows(*control)) << c.what;
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), before) << c.what;
    EXPECT_TRUE(ringShows(*before)) << c.what;
    EXPECT_FALSE(ringShows(*control)) << c.what;
  }
}

TEST_F(Keyboard, ReturnGoesToTheWindowsShortcutUnlessTheRingShows) {
  auto* pill = new PillButton("Back", {});
  auto* other = new PillButton("Other", {});
  open({other, pill});
  int shortcut = 0, clicked = 0;
  auto* onward = new QShortcut(QKeySequence(Qt::Key_Return), &window());
  QObject::connect(onward, &QShortcut::activated, &window(), [&shortcut] { ++shortcut; });
  QObject::connect(pill, &QAbstractButton::clicked, &window(), [&clicked] { ++clicked; });

  // Handed the focus by the window, no key pressed: Return is still the window's.
  pill->setFocus(Qt::ActiveWindowFocusReason);
  key(Qt::Key_Return);
  EXPECT_EQ(shortcut, 1);
  EXPECT_EQ(clicked, 0);
  // On it by Tab: the ring shows and Return clicks it.
  other->setFocus(Qt::OtherFocusReason);
  key(Qt::Key_Tab);
  ASSERT_TRUE(ringShows(*pill));
  key(Qt::Key_Return);
  EXPECT_EQ(shortcut, 1);
  EXPECT_EQ(clicked, 1);
}

TEST_F(Keyboard, TabFollowsReadingOrderNotTheOrderTheControlsWereMade) {
  // Made bottom first, and a row whose right control was made before its left one.
  auto* bottom = new PillButton("Bottom", {});
  auto* right = new PillButton("Right", {});
  auto* left = new PillButton("Left", {});
  auto* top = new PillButton("Top", {});
  auto* hidden = new PillButton("Hidden", {});
  auto* disabled = new PillButton("Disabled", {});
  auto* column = new QVBoxLayout(&window());
  column->addWidget(top);
  auto* line = new QHBoxLayout;
  line->addWidget(left);
  line->addWidget(hidden);
  line->addWidget(right);
  column->addLayout(line);
  column->addWidget(disabled);
  column->addWidget(bottom);
  hidden->hide();
  disabled->setEnabled(false);
  window().show();
  QApplication::setActiveWindow(&window());

  EXPECT_EQ(readingOrder(window()), (std::vector<QWidget*>{top, left, right, bottom}));
  std::vector<QWidget*> walked;
  bottom->setFocus(Qt::OtherFocusReason);
  for (int i = 0; i < 4; ++i) {
    key(Qt::Key_Tab);
    walked.push_back(focus());
  }
  EXPECT_EQ(walked, (std::vector<QWidget*>{top, left, right, bottom}));

  // A focused control that is hidden hands the focus to the one after it.
  left->setFocus(Qt::TabFocusReason);
  left->hide();
  EXPECT_EQ(focus(), right);
}

// Shows `mark` only while the keyboard is on `line` or on the mark itself, as a row shows its
// kill mark.
class ShownBeside : public QObject {
 public:
  ShownBeside(QWidget& line, QWidget& mark) : QObject(&line), m_line(line), m_mark(mark) {
    line.installEventFilter(this);
    mark.installEventFilter(this);
    mark.hide();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      const QWidget* now = QApplication::focusWidget();
      m_mark.setVisible(now == &m_line || now == &m_mark);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& m_line;
  QWidget& m_mark;
};

TEST_F(Keyboard, BacktabMeetsAControlThatShowsBesideItsNeighbourAsTabDoes) {
  auto* first = new PillButton("First", {});
  auto* line = new PillButton("Line", {});
  auto* mark = new PillButton("Mark", {});
  auto* line2 = new PillButton("Line 2", {});
  auto* mark2 = new PillButton("Mark 2", {});
  auto* last = new PillButton("Last", {});
  new ShownBeside(*line, *mark);
  new ShownBeside(*line2, *mark2);
  open({first, line, mark, line2, mark2, last});
  const std::vector<QWidget*> order{first, line, mark, line2, mark2, last};
  first->setFocus(Qt::OtherFocusReason);
  std::vector<QWidget*> walked{focus()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Tab);
    walked.push_back(focus());
  }
  EXPECT_EQ(walked, order);
  std::vector<QWidget*> back{focus()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    key(Qt::Key_Backtab);
    back.push_back(focus());
    EXPECT_TRUE(ringShows(*focus())) << i;
  }
  EXPECT_EQ(back, std::vector<QWidget*>(order.rbegin(), order.rend()));
}

TEST_F(Keyboard, AControlGivingItsPlaceHandsItsFocusOn) {
  auto* ask = new PillButton("Kill all", {});
  auto* cancel = new PillButton("Cancel", {});
  auto* confirm = new PillButton("Kill them", {});
  auto* after = new PillButton("After", {});
  open({ask, cancel, confirm, after});
  const auto asking = [&](bool on) {
    showInPlace({{cancel, on}, {confirm, on}, {ask, !on}}, on ? cancel : ask);
  };
  asking(false);
  after->setFocus(Qt::OtherFocusReason);
  key(Qt::Key_Backtab);
  ASSERT_EQ(focus(), ask);
  asking(true);
  EXPECT_EQ(focus(), cancel);
  EXPECT_TRUE(ringShows(*cancel));
  asking(false);
  EXPECT_EQ(focus(), ask);
  // Without the focus nothing moves it.
  after->setFocus(Qt::OtherFocusReason);
  asking(true);
  EXPECT_EQ(focus(), after);
}

}  // namespace
