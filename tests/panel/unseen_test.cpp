// Until a look has succeeded, nothing in the panel may say that nothing is left: the header, the
// Leftover page and the Sessions page say that tavlin could not look, and why, under faint dolls;
// the first look that works brings back what they say of an empty machine.
#include <gtest/gtest.h>

#include <memory>

#include "controls/doll_view.h"
#include "controls/text_view.h"
#include "panel/clean_view.h"
#include "panel/content_view.h"
#include "panel/panel_header.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"

namespace {

class Unseen : public testing::Test {
 protected:
  void SetUp() override {
    world.harness.lookFailure = "/proc is not the kernel's process table";
    world.start();
  }
  PanelWorld world;
};

TEST_F(Unseen, TheHeaderAndThePagesSayThatTavlinCouldNotLook) {
  ContentView panel(world.bridge(), panelPages([] {}));
  std::unique_ptr<QWidget> leftovers(makeLeftoverTab(world.bridge(), nullptr));
  std::unique_ptr<QWidget> sessions(makeSessionsTab(world.bridge(), nullptr));
  picture(panel, "panel-unseen", 600);
  picture(*leftovers, "leftover-unseen");
  picture(*sessions, "sessions-unseen");

  const CleanView& page = *static_cast<SessionList&>(*leftovers).cleanView();
  const auto& tab = static_cast<SessionsView&>(*sessions);
  EXPECT_EQ(panel.header()->summary().toStdString(), "Could not look at the processes");
  EXPECT_TRUE(panel.header()->doll()->faded());
  EXPECT_EQ(page.titleView()->text().toStdString(), "Could not look at the processes");
  EXPECT_EQ(page.detailView()->text().toStdString(),
            "/proc is not the kernel's process table. Leftover processes show up here once a look succeeds.");
  EXPECT_TRUE(page.doll()->faded());
  EXPECT_EQ(tab.emptyTitle()->text().toStdString(), "Could not look at the processes");
  EXPECT_EQ(tab.emptyDetail()->text().toStdString(),
            "/proc is not the kernel's process table. Open sessions show up here once a look succeeds.");

  world.harness.lookFailure = "no thread could be started";
  world.rescan();
  EXPECT_EQ(page.detailView()->text().toStdString(),
            "No thread could be started. Leftover processes show up here once a look succeeds.");

  world.harness.lookFailure.reset();
  world.rescan();
  EXPECT_EQ(panel.header()->summary().toStdString(), "All clean");
  EXPECT_FALSE(panel.header()->doll()->faded());
  EXPECT_EQ(page.titleView()->text().toStdString(), "No leftover processes");
  EXPECT_FALSE(page.doll()->faded());
  EXPECT_EQ(tab.emptyTitle()->text().toStdString(), "No sessions open");

  // A look that fails after one has succeeded keeps what that one saw: an empty machine stays one.
  world.harness.lookFailure = "no file descriptor left";
  world.rescan();
  EXPECT_EQ(panel.header()->summary().toStdString(), "All clean");
  EXPECT_EQ(page.titleView()->text().toStdString(), "No leftover processes");
}

}  // namespace
