// What comes from outside (a folder, a command, a title, a busy reason) is shown as the text it
// is: a tooltip never reads it as markup, direction controls show as marks instead of reordering
// it, a title with a line break stays on one line, and a copy takes the exact text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <memory>

#include "controls/pill_button.h"
#include "controls/symbol_button.h"
#include "controls/symbol_view.h"
#include "controls/text_view.h"
#include "controls/widget_picture.h"
#include "panel/detail_line.h"
#include "panel/disk_row.h"
#include "panel/proc_details.h"
#include "panel/proc_row.h"
#include "panel/session_card.h"
#include "panel/worktree_tag.h"
#include "panel_world.h"
#include "support/gui/shows_whole.h"

namespace {

const std::string kBig = "r<font color=red size=7>BIG";

// What the tooltip label shows: Qt reads a tooltip as markup whenever it looks like markup.
std::string tooltipReads(const QWidget& widget) {
  const QString tip = widget.toolTip();
  if (!Qt::mightBeRichText(tip)) return tip.toStdString();
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText().toStdString();
}

Worktree worktree(const std::string& root, const std::string& name) {
  Worktree tree;
  tree.root = root;
  tree.name = name;
  return tree;
}

// Writes the tooltip as it shows on screen into the pictures folder.
void tooltipPicture(QWidget& widget, const std::string& name) {
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  renderWidget(widget, 1);  // shown, as a tooltip needs
  QToolTip::showText(QPoint(200, 200), widget.toolTip(), &widget);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == "qtooltip_label" && top->isVisible()) {
      EXPECT_EQ(saveWidgetPng(*top, folder + "/" + QString::fromStdString(name) + ".png", 2), std::nullopt);
    }
  }
  QToolTip::hideText();
}

TEST(OutsideText, TooltipsShowTheirTextAndNeverMarkup) {
  PanelWorld world;
  world.start();
  WorktreeTag tag(worktree("/home/me/src/" + kBig, "agent-1"), "/home/me");
  ProcRow row(world.bridge(), makeProc(41, "s", false, 600, 0, "r<u>BIG --serve"));
  row.toggleExpanded();
  DiskItem busy = makeItem("wt", DiskItem::Kind::worktree, 1 << 20);
  busy.state = DiskItem::State::busy("In use by " + kBig);
  DiskRow disk(world.bridge(), busy);
  struct Case {
    const QWidget* widget;
    std::string reads;
  };
  for (const Case& c : {Case{&tag, "Runs in the git worktree ~/src/" + kBig},
                        Case{row.details()->protectButton(), "Never include r<u>BIG in Kill all or Kill session"},
                        Case{disk.lock(), "In use by " + kBig}})
    EXPECT_EQ(tooltipReads(*c.widget), c.reads);
  tooltipPicture(tag, "tooltip-worktree");
}

// A card of made-up outside text draws exactly as the card of the text's shown form.
TEST(OutsideText, DirectionControlsShowAsMarksAndATitleStaysOnOneLine) {
  PanelWorld world;
  world.start();
  auto card = [&](const std::string& title, const std::string& tree, const std::string& command) {
    Proc proc = withWorktree(makeProc(51, "c0ffee00-1", false, 600, 30 << 20, command), "/home/me/w/" + tree, tree);
    return std::make_unique<SessionCard>(world.bridge(), makeGroup("c0ffee00-1", {proc}, title));
  };
  const auto outside = card("Fix the\ncheckout flow for the \u202Eevil\u202C shop", "agent-\u202Eevil",
                            "node \u2067serve\u2069 --port 1");
  const auto shown = card("Fix the checkout flow for the <U+202E>evil<U+202C> shop", "agent-<U+202E>evil",
                          "node <U+2067>serve<U+2069> --port 1");
  for (const int width : {456, 300}) {
    outside->resize(width, outside->sizeHint().height());
    shown->resize(width, shown->sizeHint().height());
    EXPECT_TRUE(renderWidget(*outside, 2) == renderWidget(*shown, 2)) << width;
    EXPECT_FALSE(showsWhole(*outside->titleView()) && width == 300);
  }
  picture(*outside, "outside-text-card", outside->sizeHint().height());

  // Unfolded, the command shows its marks and copies exactly.
  ProcRow* row = outside->row(51);
  row->toggleExpanded();
  layOutPage(*outside, outside->sizeHint().height());
  DetailLine* command = row->details()->lines().back();
  EXPECT_EQ(command->valueLabel()->text().toStdString(), "node <U+2067>serve<U+2069> --port 1");
  click(*command->copyButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "node \u2067serve\u2069 --port 1");
}

}  // namespace
