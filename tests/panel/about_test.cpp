/*
 * Tests the About tab: aboutLinks keeps only the addresses that are set and are web addresses with
 * a host and no blank or quote, in their given order, and aboutVersion falls back to "dev" for an
 * empty version. AboutView is built on a WidgetWorld's bridge, with a callback that leads back
 * into the tour. Its doll follows the leftovers, and a ready row stands in for the update check
 * while the updater holds a version. Its automatic-check switch reads and writes the framework's
 * setting, and without a framework nothing can be acted on.
 */
#include "panel/about_view.h"

#include "common/json.h"
#include "panel/about_links.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "controls/doll_view.h"
#include "controls/pill_button.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/link_row.h"
#include "support/gui/widget_world.h"

namespace {

TEST(AboutLinks, OnlyTheAddressesThatAreSetAndAreWebAddressesInTheirOrder) {
  // The four fields go author, makers, source, site; each maps to its own label, and the expected
  // list shows that order kept.
  const AboutAddresses all{"https://git.example.net/author", "https://git.example.net/makers",
                           "https://git.example.net/makers/tavlin", "http://tavlin.example.net"};
  EXPECT_EQ(aboutLinks(all), (std::vector<AboutLink>{
                                 {"The author on git.example.net", "https://git.example.net/author"},
                                 {"The makers on git.example.net", "https://git.example.net/makers"},
                                 {"Source code of tavlin", "https://git.example.net/makers/tavlin"},
                                 {"tavlin's web site", "http://tavlin.example.net"},
                             }));
  struct Case {
    const char* what;
    AboutAddresses addresses;
    std::size_t links;
  };
  // Only the count of links is checked here; "only the site" shows that empty fields are skipped
  // without shifting the ones that are set.
  for (const Case& c : {
           Case{"none set", {}, 0},
           Case{"only the site", {"", "", "", "https://tavlin.example.net/"}, 1},
           Case{"no web address", {"ftp://example.net/a", "javascript:alert(1)", "example.net", "file:///etc"}, 0},
           Case{"no host", {"https://", "https:///path", "", ""}, 0},
           Case{"a blank or a quote", {"https://a.net/x y", "https://a.net/\"", "https://a.net/\n", ""}, 0},
       })
    EXPECT_EQ(aboutLinks(c.addresses).size(), c.links) << c.what;
  // A build given no addresses shows no link rather than a made-up one.
  for (const AboutLink& link : aboutLinks(builtAboutAddresses()))
    EXPECT_EQ(link.address.find("example"), std::string::npos) << link.address;
}

TEST(AboutVersion, TheApplicationsOwnOrDev) {
  EXPECT_EQ(aboutVersion(""), "dev");
  EXPECT_EQ(aboutVersion("0.1.0"), "0.1.0");
}

class AboutTab : public testing::Test {
 protected:
  WidgetWorld tab;
};

TEST_F(AboutTab, DollFollowsTheLeftovers) {
  AboutView about(*tab.bridge, [] {});
  EXPECT_EQ(about.doll()->openness(), 0);
  // Any leftovers open the doll to 1, and none close it to 0 again.
  tab.leftovers(2, 1 << 20);
  EXPECT_EQ(about.doll()->openness(), 1);
  tab.leftovers(0, 0);
  EXPECT_EQ(about.doll()->openness(), 0);
}

TEST_F(AboutTab, ReadyRowTakesThePlaceOfTheCheckWhileAVersionIsReady) {
  AboutView about(*tab.bridge, [] {});
  // The visibility checks below need the view laid out first.
  layOut(about);
  EXPECT_TRUE(about.updatesRow()->isVisible());
  EXPECT_FALSE(about.readyRow()->isVisible());
  EXPECT_FALSE(about.checkButton()->isEnabled());  // the framework cannot check now

  // The check button is enabled only after the framework reports that it can check, and settle
  // lets that change reach the view.
  tab.framework->checks = true;
  tab.framework->changed(true);
  tab.settle();
  EXPECT_TRUE(about.checkButton()->isEnabled());
  about.checkButton()->click();
  EXPECT_EQ(tab.framework->checkRuns, 1);

  tab.updater->setAvailableVersion("2.1");
  tab.settle();
  EXPECT_TRUE(about.readyRow()->isVisible());
  EXPECT_FALSE(about.updatesRow()->isVisible());
  EXPECT_EQ(about.readyTitle()->text(), "Version 2.1 is ready");
  // Without an install action the button opens the framework's check.
  about.installButton()->click();
  EXPECT_EQ(tab.framework->checkRuns, 2);
  int installs = 0;
  // Once an install action is given, the same button runs it instead of the check.
  tab.updater->updateReadyOnQuit("2.2", [&installs] { ++installs; });
  about.installButton()->click();
  EXPECT_EQ(installs, 1);

  // Clearing the available version brings the updates row back.
  tab.updater->setAvailableVersion(std::nullopt);
  tab.settle();
  EXPECT_TRUE(about.updatesRow()->isVisible());
}

TEST_F(AboutTab, AutomaticChecksAreTheFrameworksOwnSetting) {
  {
    AboutView about(*tab.bridge, [] {});
    EXPECT_TRUE(about.automaticSwitch()->isChecked());
    about.automaticSwitch()->click();
    EXPECT_FALSE(tab.framework->automatic);
  }
  // A new view reads the switch's state from the framework; nothing is stored under the defaults'
  // key.
  AboutView again(*tab.bridge, [] {});
  EXPECT_FALSE(again.automaticSwitch()->isChecked());
  EXPECT_EQ(tab.world.defaults.get("automaticallyChecks"), std::nullopt);
}

TEST(AboutTabWithoutFramework, OffersNothingToActOn) {
  // This world has no framework, so the switch is off and disabled, and clicking the disabled
  // check button must do nothing.
  WidgetWorld tab({}, false);
  AboutView about(*tab.bridge, [] {});
  EXPECT_FALSE(about.automaticSwitch()->isChecked());
  EXPECT_FALSE(about.automaticSwitch()->isEnabled());
  EXPECT_FALSE(about.checkButton()->isEnabled());
  about.checkButton()->click();
}

TEST_F(AboutTab, TextsLinksAndTheWayBackIntoTheTour) {
  // An empty application version shows as "Version dev".
  QCoreApplication::setApplicationVersion("");
  int tours = 0;
  const AboutAddresses addresses{"https://git.example.net/author", "", "https://git.example.net/makers/tavlin", ""};
  AboutView about(*tab.bridge, [&tours] { ++tours; }, addresses);
  std::vector<QString> texts;
  for (TextView* text : descendants<TextView>(about)) texts.push_back(text->text());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Version dev"), texts.end());
  // No text may name the Mac platform.
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains("Mac")) << text.toStdString();
    EXPECT_FALSE(text.contains("macOS")) << text.toStdString();
  }
  // Only the links whose address the build was given.
  const std::vector<LinkRow*> links = descendants<LinkRow>(about);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->address(), QUrl("https://git.example.net/author"));
  EXPECT_EQ(links[1]->address(), QUrl("https://git.example.net/makers/tavlin"));
  AboutView unset(*tab.bridge, [] {}, AboutAddresses{});
  EXPECT_TRUE(descendants<LinkRow>(unset).empty());

  // Each click on the tour button calls the callback once, so one button gives one tour.
  for (PillButton* button : descendants<PillButton>(about))
    if (button->text() == "Show the tour") button->click();
  EXPECT_EQ(tours, 1);
}

}  // namespace
