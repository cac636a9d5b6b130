#pragma once
// The icon a notification names, and the picture it carries. An installed tavlin has its icon in
// the hicolor theme, where the notification daemon finds it by name; a build run from its own tree
// is in no theme, so it names the file of the icon drawn at build time beside the program instead.
// Daemons that look names up in one theme only (dunst as Debian sets it up) miss the hicolor
// icon, so the drawn file also goes as the notification's image.
#include <QString>
#include <QStringList>

struct IconPlaces {
  QStringList dataFolders;  // where the desktop looks for icon themes, in its order
  QString programFolder;    // the folder of the running executable
};

struct NotificationIcons {
  QString appIcon;  // "tavlin", a file:// address, or "" when neither is there
  QString image;    // the drawn picture as a file:// address, or ""
  bool operator==(const NotificationIcons&) const = default;
};

NotificationIcons notificationIcons(const IconPlaces& places);
// The desktop's data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS or their defaults) and our folder.
IconPlaces desktopIconPlaces();
