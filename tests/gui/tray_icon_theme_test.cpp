// The tray item's icon theme: one picture drawn for each side, found by a theme lookup as trays do
// it, so the badge's count reads at the tray's own size and at twice it; only the pictures shown
// now are kept, and nothing is left when the theme goes.
#include "gui/tray_icon_theme.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <filesystem>
#include <sys/stat.h>

#include "gui/tray_icon.h"
#include "support/gui/badge_text.h"
#include "support/gui/gui_app.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<int> kSides{16, 22, 24, 32, 44, 48, 64};

std::vector<QImage> pictures(std::int64_t leftovers) {
  std::vector<QImage> drawn;
  for (const int side : kSides) drawn.push_back(trayImage(leftovers, side));
  return drawn;
}

QImage premultiplied(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Qt's own lookup in the theme folder alone, as lxqt-panel looks an item's name up, and as waybar
// does with the item's folder as its only one.
class ThemeLookup {
 public:
  explicit ThemeLookup(const std::string& folder)
      : m_paths(QIcon::themeSearchPaths()), m_fallbackPaths(QIcon::fallbackSearchPaths()), m_theme(QIcon::themeName()) {
    QIcon::setThemeSearchPaths({QString::fromStdString(folder)});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("hicolor"));
  }
  ~ThemeLookup() {
    QIcon::setThemeName(m_theme);
    QIcon::setFallbackSearchPaths(m_fallbackPaths);
    QIcon::setThemeSearchPaths(m_paths);
  }
  QImage take(const QString& name, int side, double scale) const {
    return premultiplied(QIcon::fromTheme(name).pixmap(QSize(side, side), scale).toImage());
  }

 private:
  QStringList m_paths, m_fallbackPaths;
  QString m_theme;
};

TEST(TrayIconTheme, ATrayOfAnySizeAtScaleOneOrTwoTakesThePictureDrawnForItAndItsCountReads) {
  ensureGuiApp();
  TempFolder temp;
  TrayIconTheme theme(temp / "tray", kSides);
  ASSERT_TRUE(theme.usable());
  struct stat info {};
  ASSERT_EQ(::stat(theme.folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  for (const std::int64_t leftovers : {3, 12, 150}) {
    const std::vector<QImage> drawn = pictures(leftovers);
    const std::optional<QString> name = theme.show(drawn);
    ASSERT_TRUE(name) << leftovers;
    ThemeLookup lookup(theme.folder());
    for (std::size_t i = 0; i < kSides.size(); ++i) {
      const QImage written(QString::fromStdString(theme.folder() + "/" + trayThemePicture(*name, kSides[i])));
      EXPECT_EQ(premultiplied(written), premultiplied(drawn[i])) << leftovers << " at " << kSides[i];
      const QImage taken = lookup.take(*name, kSides[i], 1.0);
      EXPECT_EQ(taken, premultiplied(drawn[i])) << leftovers << " at " << kSides[i];
      EXPECT_GE(badgeTextPixels(taken), 5) << leftovers << " at " << kSides[i];
    }
    // The trays' common sizes at scale 2: 16 in waybar, 22 in xfce4-panel and lxqt-panel, 32.
    for (const auto& [side, drawnFor] : {std::pair{16, 32}, {22, 44}, {32, 64}}) {
      const QImage taken = lookup.take(*name, side, 2.0);
      EXPECT_EQ(taken, premultiplied(trayImage(leftovers, drawnFor))) << leftovers << " at " << side << " scale 2";
      EXPECT_GE(badgeTextPixels(taken), 5) << leftovers << " at " << side << " scale 2";
    }
  }
}

// Trays that read only the item's folder (waybar) learn the theme's folders from its index alone.
TEST(TrayIconTheme, TheIndexNamesAFolderForEachSide) {
  EXPECT_EQ(trayThemeIndex({16, 44}),
            "[Icon Theme]\nName=Hicolor\nComment=tavlin's tray pictures\nDirectories=16x16/apps,44x44/apps\n"
            "\n[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n"
            "\n[44x44/apps]\nSize=44\nContext=Applications\nType=Fixed\n");
  EXPECT_EQ(trayThemePicture(QStringLiteral("tavlin-1"), 22), "hicolor/22x22/apps/tavlin-1.png");
}

TEST(TrayIconTheme, OnlyThePicturesShownNowStayAndNothingIsLeftWhenItGoes) {
  ensureGuiApp();
  TempFolder temp;
  const auto files = [&temp] {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(temp.path()))
      if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), temp.path()).string());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::optional<QString> three, twelve;
  {
    TrayIconTheme theme(temp / "tray", kSides);
    three = theme.show(pictures(3));
    ASSERT_TRUE(three);
    EXPECT_EQ(theme.show(pictures(3)), three) << "the same pictures, the same name";
    twelve = theme.show(pictures(12));
    ASSERT_TRUE(twelve);
    EXPECT_NE(twelve, three);
    std::vector<std::string> expected{"tray/hicolor/index.theme"};
    for (const int side : kSides) expected.push_back("tray/" + trayThemePicture(*twelve, side));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    // Pictures of another size than the theme's are not named.
    std::vector<QImage> wrong = pictures(5);
    wrong.back() = trayImage(5, 60);
    EXPECT_EQ(theme.show(wrong), std::nullopt);
    EXPECT_EQ(files(), expected);
  }
  EXPECT_FALSE(fs::exists(temp / "tray"));
}

TEST(TrayIconTheme, WithoutAFolderOfItsOwnItNamesNothing) {
  ensureGuiApp();
  TempFolder temp;
  writeFile(temp / "file", "not a folder");
  TrayIconTheme inFile(temp / "file/tray", kSides);
  EXPECT_FALSE(inFile.usable());
  EXPECT_EQ(inFile.show(pictures(3)), std::nullopt);
  TrayIconTheme nowhere("", kSides);
  EXPECT_FALSE(nowhere.usable());
  EXPECT_TRUE(fs::exists(temp / "file"));
}

}  // namespace
