/*
 * Tests the about tab against a TourWorld: the version label with its dev fallback, the doll
 * following the leftovers, the ready row taking the updates row's place, and the automatic-check
 * switch that lives only in the framework. It also checks the disabled controls when there is no
 * framework. Each fixture test starts from a fresh TourWorld. After each framework or updater
 * change, tour.settle() runs before the view is read.
 */
#include "tour/about_view.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "look/doll_view.h"
#include "look/pill_button.h"
#include "look/text_view.h"
#include "look/toggle_switch.h"
#include "tour/link_row.h"
#include "tour/welcome.h"
#include "tour_world.h"

namespace {

TEST(AboutVersion, TheApplicationsOwnOrDev) {
  EXPECT_EQ(aboutVersion(""), "dev");
  EXPECT_EQ(aboutVersion("0.1.0"), "0.1.0");
}

class AboutTab : public testing::Test {
 protected:
  TourWorld tour;
};

TEST_F(AboutTab, DollFollowsTheLeftovers) {
  AboutView about(*tour.bridge);
  EXPECT_EQ(about.doll()->openness(), 0);
  // Any leftovers give openness 1 here, and none give 0 again.
  tour.leftovers(2, 1 << 20);
  EXPECT_EQ(about.doll()->openness(), 1);
  tour.leftovers(0, 0);
  EXPECT_EQ(about.doll()->openness(), 0);
}

TEST_F(AboutTab, ReadyRowTakesThePlaceOfTheCheckWhileAVersionIsReady) {
  AboutView about(*tour.bridge);
  // In Qt, isVisible stays false for a widget that was never shown, so the view is laid out before
  // its rows are read.
  layOut(about);
  EXPECT_TRUE(about.updatesRow()->isVisible());
  EXPECT_FALSE(about.readyRow()->isVisible());
  EXPECT_FALSE(about.checkButton()->isEnabled());  // the framework cannot check now

  // Once the framework can check, the button is enabled, and each click adds exactly one check
  // run.
  tour.framework->checks = true;
  tour.framework->changed(true);
  tour.settle();
  EXPECT_TRUE(about.checkButton()->isEnabled());
  about.checkButton()->click();
  EXPECT_EQ(tour.framework->checkRuns, 1);

  tour.updater->setAvailableVersion("2.1");
  tour.settle();
  EXPECT_TRUE(about.readyRow()->isVisible());
  EXPECT_FALSE(about.updatesRow()->isVisible());
  EXPECT_EQ(about.readyTitle()->text(), "Version 2.1 is ready");
  // Without an install action the button opens the framework's check.
  about.installButton()->click();
  EXPECT_EQ(tour.framework->checkRuns, 2);
  int installs = 0;
  // Once an install action is given, the button runs it rather than another check.
  tour.updater->updateReadyOnQuit("2.2", [&installs] { ++installs; });
  about.installButton()->click();
  EXPECT_EQ(installs, 1);

  tour.updater->setAvailableVersion(std::nullopt);
  tour.settle();
  EXPECT_TRUE(about.updatesRow()->isVisible());
}

TEST_F(AboutTab, AutomaticChecksAreTheFrameworksOwnSetting) {
  {
    AboutView about(*tour.bridge);
    EXPECT_TRUE(about.automaticSwitch()->isChecked());
    about.automaticSwitch()->click();
    EXPECT_FALSE(tour.framework->automatic);
  }
  // A second view reads the switch back from the framework, and nothing is stored under
  // automaticallyChecks in the defaults.
  AboutView again(*tour.bridge);
  EXPECT_FALSE(again.automaticSwitch()->isChecked());
  EXPECT_EQ(tour.world.defaults.get("automaticallyChecks"), std::nullopt);
}

TEST(AboutTabWithoutFramework, OffersNothingToActOn) {
  TourWorld tour({}, false);
  AboutView about(*tour.bridge);
  EXPECT_FALSE(about.automaticSwitch()->isChecked());
  EXPECT_FALSE(about.automaticSwitch()->isEnabled());
  EXPECT_FALSE(about.checkButton()->isEnabled());
  // The click on the disabled button only has to return.
  about.checkButton()->click();
}

TEST_F(AboutTab, TextsLinksAndTheWayBackIntoTheTour) {
  // An empty application version makes the label read Version dev.
  QCoreApplication::setApplicationVersion("");
  AboutView about(*tour.bridge);
  std::vector<QString> texts;
  for (TextView* text : descendants<TextView>(about)) texts.push_back(text->text());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Version dev"), texts.end());
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains("Mac")) << text.toStdString();
    EXPECT_FALSE(text.contains("macOS")) << text.toStdString();
  }
  const std::vector<LinkRow*> links = descendants<LinkRow>(about);
  ASSERT_EQ(links.size(), 4u);
  for (const LinkRow* link : links) EXPECT_EQ(link->address().scheme(), "https");

  for (PillButton* button : descendants<PillButton>(about))
    if (button->text() == "Show the tour") button->click();
  ASSERT_NE(Welcome::window(), nullptr);
  Welcome::window()->close();
  // Runs deferred deletions now, since no event loop runs in this test to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
