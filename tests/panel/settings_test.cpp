#include "panel/settings_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "common/json.h"
#include "controls/contrast.h"
#include "controls/pill_button.h"
#include "controls/theme.h"
#include "controls/widget_picture.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/settings_rules.h"
#include "support/gui/widget_world.h"

namespace {

using Patterns = std::vector<std::string>;

TEST(SettingsRules, TrimmingTakesTabsAndUnicodeSpacesOnly) {
  const std::pair<QString, QString> rows[] = {
      {"  docker  ", "docker"},
      {"\tcolima\t ", "colima"},
      {QStringLiteral("\u00a0podman\u3000"), "podman"},          // no-break and ideographic spaces
      {"\ndocker\n", "\ndocker\n"},                               // line breaks stay
      {QStringLiteral("\u200bvm"), QStringLiteral("\u200bvm")},  // a zero-width space is no space
      {"two words", "two words"},
      {" \t ", ""},
  };
  for (const auto& [typed, trimmed] : rows) EXPECT_EQ(trimmedPattern(typed), trimmed) << typed.toStdString();
}

TEST(SettingsRules, AddingAndRemovingPatterns) {
  struct Row {
    Patterns before;
    QString typed;
    std::optional<Patterns> stored;
    bool clears;
  };
  const Row rows[] = {
      {{"limactl"}, "  docker ", Patterns{"limactl", "docker"}, true},
      {{"limactl"}, "   ", std::nullopt, false},        // blank: nothing, the field keeps its text
      {{"limactl"}, "limactl", std::nullopt, true},     // already listed: nothing added, field empties
      {{"limactl"}, "Limactl", Patterns{"limactl", "Limactl"}, true},  // case counts
      {{}, "docker", Patterns{"docker"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    const PatternAdd add = addPattern(row.before, row.typed);
    EXPECT_EQ(add.patterns, row.stored);
    EXPECT_EQ(add.clearsField, row.clears);
  }
  EXPECT_EQ(withoutPattern({"a", "docker", "b", "docker"}, "docker"), (Patterns{"a", "b"}));
  EXPECT_EQ(withoutPattern({"limactl"}, "limactl"), Patterns{});
}

TEST(SettingsRules, IntervalChoices) {
  EXPECT_EQ(intervalChoice(10), 0u);
  EXPECT_EQ(intervalChoice(300), 3u);
  EXPECT_EQ(intervalChoice(45), std::nullopt);
}

class SettingsTab : public testing::Test {
 protected:
  WidgetWorld tab;
};

TEST(SettingsTabShown, WritesNothing) {
  // An interval the picker does not offer: it shows no choice and leaves the value alone.
  WidgetWorld tab([](StoreHarness& world) { ASSERT_EQ(world.defaults.set("refreshInterval", 45), std::nullopt); });
  const std::optional<json::Value> before = tab.world.defaults.get("refreshInterval");
  SettingsView view(*tab.bridge);
  view.resize(480, 440);
  layOut(view);
  tab.settle();
  EXPECT_EQ(view.intervalPicker()->currentIndex(), -1);
  EXPECT_EQ(tab.store().interval(), 45);
  EXPECT_EQ(tab.world.defaults.get("refreshInterval"), before);
  for (const char* key : {"protectedPatterns", "idleLimitMinutes", "endsIdleSessions"})
    EXPECT_EQ(tab.world.defaults.get(key), std::nullopt) << key;
  EXPECT_TRUE(tab.world.loginCalls.empty());
  EXPECT_FALSE(view.loginSwitch()->isChecked());
  EXPECT_FALSE(view.loginError()->isVisible());
}

TEST_F(SettingsTab, PickingAnIntervalStoresItAndRestartsTheTimer) {
  SettingsView view(*tab.bridge);
  layOut(view);
  EXPECT_EQ(view.intervalPicker()->currentIndex(), 1);  // 30 s
  view.intervalPicker()->setCurrentIndex(3);
  emit view.intervalPicker()->activated(3);
  EXPECT_EQ(tab.store().interval(), 300);
  EXPECT_EQ(tab.world.defaults.integer("refreshInterval"), 300);
  EXPECT_EQ(tab.world.time.runningTimers(), std::vector<std::chrono::seconds>{std::chrono::seconds(300)});
}

TEST_F(SettingsTab, PatternsAreAddedRemovedAndTheirRowsKept) {
  SettingsView view(*tab.bridge);
  layOut(view);
  ASSERT_EQ(view.patternRows().size(), 1u);
  QWidget* limactl = view.patternRows()[0];

  view.patternField()->setText("   ");
  EXPECT_FALSE(view.addButton()->isEnabled());
  QTest::keyClick(view.patternField(), Qt::Key_Return);
  EXPECT_EQ(view.patternField()->text(), "   ");

  view.patternField()->setText(" docker\t");
  EXPECT_TRUE(view.addButton()->isEnabled());
  QTest::mouseClick(view.addButton(), Qt::LeftButton, {}, view.addButton()->rect().center());
  EXPECT_EQ(tab.store().protectedPatterns(), (Patterns{"limactl", "docker"}));
  EXPECT_TRUE(view.patternField()->text().isEmpty());
  tab.settle();
  ASSERT_EQ(view.patternRows().size(), 2u);
  EXPECT_EQ(view.patternRows()[0], limactl);  // the untouched row is the same widget

  // A pattern stored twice shows twice and goes with one click.
  tab.store().setProtectedPatterns({"docker", "limactl", "docker"});
  tab.settle();
  ASSERT_EQ(view.patternRows().size(), 3u);
  auto* minus = view.patternRows()[0]->findChildren<QAbstractButton*>().value(0);
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->toolTip(), "Stop protecting");
  minus->click();
  EXPECT_EQ(tab.store().protectedPatterns(), Patterns{"limactl"});
  tab.store().setProtectedPatterns({});
  tab.settle();
  EXPECT_TRUE(view.patternRows().empty());
  EXPECT_EQ(tab.world.defaults.get("protectedPatterns"), json::Value::array());
}

TEST_F(SettingsTab, LoginSwitchShowsTheRealStateAndTheFailure) {
  SettingsView view(*tab.bridge);
  layOut(view);
  view.loginSwitch()->click();
  tab.settle();
  EXPECT_EQ(tab.world.loginCalls, std::vector<bool>{true});
  EXPECT_TRUE(view.loginSwitch()->isChecked());

  tab.world.loginFailure = "Could not write the autostart entry";
  view.loginSwitch()->click();
  EXPECT_TRUE(view.loginSwitch()->isChecked());  // still registered
  EXPECT_TRUE(view.loginError()->isVisible());
  EXPECT_EQ(view.loginError()->text(), "Could not write the autostart entry");

  tab.world.loginFailure.reset();
  view.loginSwitch()->click();
  EXPECT_FALSE(view.loginSwitch()->isChecked());
  EXPECT_FALSE(view.loginError()->isVisible());
  // The login item lives in its own file, never in the settings.
  EXPECT_EQ(tab.world.defaults.get("launchAtLogin"), std::nullopt);
}

// The strongest contrast any pixel of the picture has against `back`: the colour of the text's
// fully covered pixels, since antialiasing only softens edges.
double strongestContrast(const QImage& picture, QRect area, QColor back) {
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), back));
  return strongest;
}

// The placeholder ("e.g. docker") reads on its field, also where the desktop's dark palette left
// the placeholder colour at the light default (black at half strength), and follows the palette
// when the desktop turns dark or light.
TEST_F(SettingsTab, ThePlaceholderReadsOnTheFieldInLightAndDarkPalettes) {
  QPalette desktopDark;  // the default placeholder, the rest dark
  desktopDark.setColor(QPalette::Window, QColor(53, 53, 53));
  desktopDark.setColor(QPalette::Base, QColor(35, 35, 35));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    desktopDark.setColor(role, QColor(240, 240, 240));
  desktopDark.setColor(QPalette::Button, QColor(53, 53, 53));
  desktopDark.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
  SettingsView view(*tab.bridge);
  view.resize(480, 440);
  for (const auto& [name, palette] : {std::pair{"light", paletteFor(Appearance::Light)},
                                      std::pair{"dark", paletteFor(Appearance::Dark)},
                                      std::pair{"desktop-dark", desktopDark}}) {
    view.setPalette(palette);
    layOut(view);
    QLineEdit& field = *view.patternField();
    ASSERT_TRUE(field.text().isEmpty());
    const QImage picture = renderWidget(field, 2);
    // The field's own colour beside its right edge, where no text reaches.
    const QColor base = picture.pixelColor(picture.width() - 12, picture.height() / 2);
    EXPECT_EQ(base, composited(palette.color(QPalette::Base), Qt::white)) << name;
    const QRect text(0, 0, picture.width() / 2, picture.height());
    EXPECT_GE(strongestContrast(picture, text, base), kReadableContrast) << name;
    writePicture(field, QStringLiteral("settings-field-") + QString::fromLatin1(name));
  }
}

}  // namespace
