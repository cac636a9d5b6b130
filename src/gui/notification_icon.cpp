#include "gui/notification_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "controls/qt_text.h"
#include "platform/own_process.h"

namespace {

const QString kName = QStringLiteral("tavlin");
// The sizes the build draws that a daemon shows best, largest first, and the scalable one.
const QStringList kThemeFiles{QStringLiteral("icons/hicolor/scalable/apps/tavlin.svg"),
                              QStringLiteral("icons/hicolor/256x256/apps/tavlin.png"),
                              QStringLiteral("icons/hicolor/48x48/apps/tavlin.png")};
// The picture a daemon scales down to its own size: in a theme the desktop searches, else drawn
// into the build tree beside the program, or installed under a prefix the desktop does not search.
const QString kThemePicture = QStringLiteral("icons/hicolor/256x256/apps/tavlin.png");
const QStringList kDrawnFiles{kThemePicture, QStringLiteral("../share/") + kThemePicture};

bool isFile(const QString& path) {
  return QFileInfo(path).isFile();
}

QString fileAddress(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

bool inTheme(const IconPlaces& places) {
  for (const QString& folder : places.dataFolders)
    for (const QString& file : kThemeFiles)
      if (!folder.isEmpty() && isFile(QDir(folder).filePath(file))) return true;
  return false;
}

// The first picture found: a theme's, else the one beside the program.
QString picture(const IconPlaces& places) {
  for (const QString& folder : places.dataFolders)
    if (!folder.isEmpty() && isFile(QDir(folder).filePath(kThemePicture))) return QDir(folder).filePath(kThemePicture);
  if (places.programFolder.isEmpty()) return {};
  for (const QString& file : kDrawnFiles)
    if (const QString drawn = QDir::cleanPath(QDir(places.programFolder).filePath(file)); isFile(drawn)) return drawn;
  return {};
}

}  // namespace

NotificationIcons notificationIcons(const IconPlaces& places) {
  const QString drawn = picture(places);
  const QString image = drawn.isEmpty() ? QString() : fileAddress(drawn);
  return {inTheme(places) ? kName : image, image};
}

IconPlaces desktopIconPlaces() {
  IconPlaces places;
  // As the base directory specification says: relative values are ignored, defaults where unset.
  const auto absolute = [](const QString& path) { return QDir::isAbsolutePath(path); };
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (absolute(home))
    places.dataFolders << home;
  else if (const QString userHome = QDir::homePath(); absolute(userHome) && userHome != QStringLiteral("/"))
    places.dataFolders << userHome + QStringLiteral("/.local/share");
  QStringList system = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  system.removeIf([&absolute](const QString& path) { return !absolute(path); });
  if (system.isEmpty()) system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  places.dataFolders << system;
  const std::string program = platform::ownExecutable();
  if (!program.empty()) places.programFolder = QFileInfo(toQString(program)).absolutePath();
  return places;
}
