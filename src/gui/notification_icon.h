#pragma once
// The icon a notification names. An installed tavlin has its icon in the hicolor theme, where the
// notification daemon finds it by name; a build run from its own tree is in no theme, so it names
// the file of the icon drawn at build time beside the program instead.
#include <QString>
#include <QStringList>

struct IconPlaces {
  QStringList dataFolders;  // where the desktop looks for icon themes, in its order
  QString programFolder;    // the folder of the running executable
};

// "tavlin", a file:// address, or "" when neither is there.
QString notificationIcon(const IconPlaces& places);
// The desktop's data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS or their defaults) and our folder.
IconPlaces desktopIconPlaces();
