// Pictures of the Settings and About tabs at scale 2, light and dark, into $TAVLIN_PICTURES when it
// is set, to be looked at; each also checks that the tab lays out to its size without anything cut.
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/theme.h"
#include "common/json.h"
#include "panel/about_view.h"
#include "panel/settings_view.h"
#include "support/gui/widget_world.h"

namespace {

// Where a tab sits in the panel: 480 wide, below the header and the tab bar, above the footer.
constexpr QSize kTabSize(480, 440);

void prepare(StoreHarness& world) {
  ASSERT_EQ(world.defaults.set("protectedPatterns", json::Value({"limactl", "docker", "colima"})), std::nullopt);
}

TEST(Pictures, SettingsAndAboutTabsInLightAndDark) {
  WidgetWorld tour(prepare);
  tour.leftovers(3, 412ull << 20);
  for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
    const QString suffix = appearance == Appearance::Dark ? "-dark" : "";
    SettingsView settings(*tour.bridge);
    AboutView about(*tour.bridge, [] {});
    for (QWidget* tab : {static_cast<QWidget*>(&settings), static_cast<QWidget*>(&about)}) {
      tab->setPalette(paletteFor(appearance));
      tab->resize(kTabSize);
      layOut(*tab);
    }
    for (QWidget* tab : {static_cast<QWidget*>(&settings), static_cast<QWidget*>(&about)}) expectNothingCut(*tab);
    writePicture(settings, "settings" + suffix);
    writePicture(about, "about" + suffix);
    // All of the About tab, which scrolls in the panel.
    about.resize(480, 760);
    layOut(about);
    expectNothingCut(about);
    writePicture(about, "about-whole" + suffix);
  }
}

}  // namespace
