// The updater's change rule and callbacks against a recording notification centre and a scripted
// update framework.
#include "app/updater.h"

#include <gtest/gtest.h>

#include "fakes/fake_updates.h"

namespace {

using Posted = FakeNotificationPort::Posted;

// The post expected for version 2.0; its third field is what the tests read as title.
const Posted kReady2{"update", "update", "tavlin 2.0 is ready", "Restart tavlin to start using it."};

// Each test sets the script and the port before calling make; the tests then read script.checks,
// port.posted, port.categories and port.withdrawn.
class UpdaterTest : public testing::Test {
 protected:
  std::unique_ptr<Updater> make(NotificationPort* with) {
    // The last argument is the open callback; it counts in opened how often the updater asks to
    // open the panel.
    return std::make_unique<Updater>(std::make_unique<ScriptedUpdateFramework>(script), with, [this] { ++opened; });
  }

  ScriptedUpdateFramework::Script script;
  FakeNotificationPort port;
  int opened = 0;
};

TEST_F(UpdaterTest, PostsOncePerVersionAndWithdrawsWhenItGoes) {
  auto updater = make(&port);
  int told = 0;
  updater->observe([&] { ++told; });

  updater->setAvailableVersion("2.0");
  EXPECT_EQ(port.posted, std::vector<Posted>{kReady2});
  EXPECT_EQ(port.categories, std::vector<std::string>{"update/restart/Restart now"});
  updater->setAvailableVersion("2.0");
  EXPECT_EQ(port.posted.size(), 1u);

  updater->setAvailableVersion(std::nullopt);
  EXPECT_EQ(port.withdrawn, std::vector<std::string>{"update"});
  EXPECT_EQ(updater->notice()->announced(), std::nullopt);
  updater->setAvailableVersion(std::nullopt);
  EXPECT_EQ(port.withdrawn.size(), 1u);

  updater->setAvailableVersion("2.0");
  updater->setAvailableVersion("2.1");
  ASSERT_EQ(port.posted.size(), 3u);
  EXPECT_EQ(port.posted[1], kReady2);
  EXPECT_EQ(port.posted[2].title, "tavlin 2.1 is ready");
  EXPECT_EQ(port.categories.size(), 1u);  // one notice, registered once
  EXPECT_EQ(told, 6);                     // every assignment is told, also the unchanged ones
}

// Three quiet cases share one port. With announcing off, no notice object exists. With the centre
// unavailable, a notice exists but announces nothing. With no port at all, only the version is
// kept.
TEST_F(UpdaterTest, QuietWhenNotAnnouncingOrWithoutANotificationCentre) {
  auto silent = make(&port);
  silent->setAnnounces(false);
  silent->setAvailableVersion("2.0");
  silent->setAvailableVersion(std::nullopt);
  EXPECT_EQ(silent->notice(), nullptr);

  port.isAvailable = false;  // no app id, or no service owns the name
  auto unavailable = make(&port);
  unavailable->setAvailableVersion("2.0");
  EXPECT_EQ(unavailable->availableVersion(), "2.0");
  ASSERT_NE(unavailable->notice(), nullptr);
  EXPECT_EQ(unavailable->notice()->announced(), std::nullopt);
  unavailable->setAvailableVersion(std::nullopt);

  auto portless = make(nullptr);
  portless->setAvailableVersion("2.0");
  EXPECT_EQ(portless->availableVersion(), "2.0");

  // Because the three updaters share this port, the empty lists show that none of them reached it.
  EXPECT_TRUE(port.categories.empty());
  EXPECT_TRUE(port.posted.empty());
  EXPECT_TRUE(port.withdrawn.empty());
}

// The category is registered with the first post that reaches an answering centre, not when the
// notice is made. "restart" runs a check when no install is ready, and a later post does not
// register again.
TEST_F(UpdaterTest, ACentreThatComesUpLaterGetsTheRestartButtonWithItsFirstPost) {
  port.isAvailable = false;
  auto updater = make(&port);
  updater->setAvailableVersion("2.0");  // the notice is made while nothing answers
  updater->setAvailableVersion(std::nullopt);
  port.isAvailable = true;
  updater->setAvailableVersion("2.1");
  EXPECT_EQ(port.categories, std::vector<std::string>{"update/restart/Restart now"});
  ASSERT_EQ(port.posted.size(), 1u);
  port.respond("restart");
  EXPECT_EQ(script.checks, 1);
  updater->setAvailableVersion("2.2");
  EXPECT_EQ(port.categories.size(), 1u);
}

// With permission refused nothing is posted, yet 2.0 still counts as announced.
TEST_F(UpdaterTest, ARefusedOrLateAnswerLeavesTheVersionAnnounced) {
  port.grants = false;
  auto updater = make(&port);
  updater->setAvailableVersion("2.0");
  EXPECT_TRUE(port.posted.empty());
  EXPECT_EQ(updater->notice()->announced(), "2.0");

  // The answer may come after the updater has gone: it needs nothing but the centre.
  port.grants = true;
  // The permission answer is held back until answerAuthorization. The updater is destroyed first,
  // and the 3.0 post still goes out.
  port.answersLater = true;
  updater->setAvailableVersion("3.0");
  updater.reset();
  port.answerAuthorization();
  ASSERT_EQ(port.posted.size(), 1u);
  EXPECT_EQ(port.posted[0].title, "tavlin 3.0 is ready");
}

// With nothing ready to install, "restart" runs a check. After updateReadyOnQuit returns true, the
// version 2.1 is set and posted. Then both the banner's "restart" and restart() call the install
// callback: two installs, and the check count stays at 1.
TEST_F(UpdaterTest, RestartInstallsWhenItCanElseChecks) {
  auto updater = make(&port);
  updater->setAvailableVersion("2.0");
  port.respond("restart");
  EXPECT_EQ(script.checks, 1);

  int installs = 0;
  EXPECT_TRUE(updater->updateReadyOnQuit("2.1", [&installs] { ++installs; }));
  EXPECT_EQ(updater->availableVersion(), "2.1");
  EXPECT_EQ(port.posted.back().title, "tavlin 2.1 is ready");
  port.respond("restart");
  updater->restart();  // the banner's "Restart now"
  EXPECT_EQ(installs, 2);
  EXPECT_EQ(script.checks, 1);
}

// "dismissed" and an empty action do nothing. Only the default action calls the open callback, and
// it runs no check.
TEST_F(UpdaterTest, TheNotificationItselfOpensThePanelAndADismissalDoesNothing) {
  auto updater = make(&port);
  updater->setAvailableVersion("2.0");
  port.respond("dismissed");
  port.respond("");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(script.checks, 0);
  port.respond(NotificationPort::kDefaultAction);
  EXPECT_EQ(opened, 1);
}

// canCheck comes from the script when the updater is made, and a change from the framework updates
// it and tells observers once. willShowUpdate(true) leaves the version unset, while false sets it.
// updateAttended and updateSessionEnds each clear it.
TEST_F(UpdaterTest, FrameworkCallbacks) {
  script.canCheck = true;
  auto updater = make(&port);
  EXPECT_TRUE(updater->canCheck());
  int told = 0;
  updater->observe([&] { ++told; });
  script.canCheckChanged(false);
  EXPECT_FALSE(updater->canCheck());
  EXPECT_EQ(told, 1);

  updater->willShowUpdate(true, "3.0");  // the framework shows it itself
  EXPECT_EQ(updater->availableVersion(), std::nullopt);
  updater->willShowUpdate(false, "3.0");
  EXPECT_EQ(updater->availableVersion(), "3.0");
  updater->updateAttended();
  EXPECT_EQ(updater->availableVersion(), std::nullopt);
  updater->setAvailableVersion("3.0");
  updater->updateSessionEnds();
  EXPECT_EQ(updater->availableVersion(), std::nullopt);

  EXPECT_TRUE(Updater::gentleReminders());
  EXPECT_TRUE(Updater::showsScheduledUpdate(true));
  EXPECT_FALSE(Updater::showsScheduledUpdate(false));
}

}  // namespace
