// Which icon a notification names: the theme's name where an installation put it in a folder the
// desktop searches, else the file drawn beside the program (a build tree, or a prefix the desktop
// does not search), else none; and the drawn picture it carries as its image wherever it is.
#include "gui/notification_icon.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "support/temp_folder.h"

namespace {

TEST(NotificationIcon, TheThemesNameWhereInstalledElseTheDrawnFile) {
  TempFolder root;
  writeFile(root / "home/share/icons/hicolor/scalable/apps/tavlin.svg", "<svg/>");
  writeFile(root / "system/icons/hicolor/48x48/apps/tavlin.png", "png");
  writeFile(root / "system/icons/hicolor/256x256/apps/tavlin.png", "png");
  writeFile(root / "other/icons/hicolor/48x48/apps/someone-else.png", "png");
  writeFile(root / "build/icons/hicolor/256x256/apps/tavlin.png", "png");
  writeFile(root / "opt/share/icons/hicolor/256x256/apps/tavlin.png", "png");
  writeFile(root / "opt/bin/tavlin", "");
  const QString at = QString::fromStdString(root.path());
  const QString drawn = QUrl::fromLocalFile(at + "/build/icons/hicolor/256x256/apps/tavlin.png").toString();
  const QString installed = QUrl::fromLocalFile(at + "/opt/share/icons/hicolor/256x256/apps/tavlin.png").toString();
  const QString system = QUrl::fromLocalFile(at + "/system/icons/hicolor/256x256/apps/tavlin.png").toString();
  struct Case {
    const char* what;
    QStringList data;
    QString program;
    NotificationIcons expected;
  };
  for (const Case& c : {
           // Only the scalable icon in the theme: the picture beside the program.
           Case{"in the user's theme", {at + "/home/share", at + "/other"}, at + "/build", {"tavlin", drawn}},
           Case{"in the system's theme", {at + "/other", at + "/system"}, at + "/build", {"tavlin", system}},
           Case{"a build tree", {at + "/other"}, at + "/build", {drawn, drawn}},
           Case{"a prefix nobody searches", {at + "/other"}, at + "/opt/bin", {installed, installed}},
           Case{"nowhere", {at + "/other", ""}, at + "/other", {"", ""}},
           Case{"no program folder", {}, "", {"", ""}},
       }) {
    const NotificationIcons icons = notificationIcons({c.data, c.program});
    EXPECT_EQ(icons.appIcon, c.expected.appIcon) << c.what;
    EXPECT_EQ(icons.image, c.expected.image) << c.what;
  }
}

// Sets a variable for as long as it lives, then puts back what was there.
class Setting {
 public:
  Setting(const char* name, const char* value) : m_name(name), m_was(qgetenv(name)), m_set(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~Setting() {
    if (m_set)
      qputenv(m_name, m_was);
    else
      qunsetenv(m_name);
  }

 private:
  const char* m_name;
  QByteArray m_was;
  bool m_set;
};

TEST(NotificationIcon, TheDesktopsDataFoldersInOrderWithTheirDefaults) {
  Setting home("XDG_DATA_HOME", ""), dirs("XDG_DATA_DIRS", "");
  qputenv("XDG_DATA_HOME", "/data/home");
  qputenv("XDG_DATA_DIRS", "/usr/share:relative:/opt/share");
  EXPECT_EQ(desktopIconPlaces().dataFolders, (QStringList{"/data/home", "/usr/share", "/opt/share"}));
  qputenv("XDG_DATA_DIRS", "");
  EXPECT_EQ(desktopIconPlaces().dataFolders, (QStringList{"/data/home", "/usr/local/share", "/usr/share"}));
  EXPECT_FALSE(desktopIconPlaces().programFolder.isEmpty());
}

}  // namespace
