#pragma once
// The tray item's pictures as an icon theme of our own, named to the tray by the item's
// IconThemePath and IconName. A tray that reads the theme takes the picture drawn for its size
// (xfce4-panel, waybar, lxqt-panel, at scale 1 and 2), where from the item's list of pictures
// xfce4-panel and waybar take the largest and shrink it, which blurs the badge's digits to mush.
//
// Only the pictures shown now are kept. Each set goes under a name of its own, made from what it
// holds, and is written whole before the name is given out, so a tray never reads a picture half
// written, nor an old one under a name it already knows.
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class TrayIconTheme {
 public:
  // A theme of one picture for each side in folder, which is made private to the user when it is
  // missing. Unusable when the folder or the theme's index cannot be made.
  TrayIconTheme(std::string folder, std::vector<int> sides);
  // Takes away every file and folder it made.
  ~TrayIconTheme();
  TrayIconTheme(const TrayIconTheme&) = delete;
  TrayIconTheme& operator=(const TrayIconTheme&) = delete;

  bool usable() const { return m_usable; }
  // What the item gives as its IconThemePath.
  const std::string& folder() const { return m_folder; }
  // Writes the pictures, one square picture for each of the theme's sides, under their name, and
  // removes those shown before. The name, or absent when they could not all be written.
  std::optional<QString> show(const std::vector<QImage>& pictures);

 private:
  bool makeFolder(const std::string& path);
  void remove(const std::vector<std::string>& files);

  std::string m_folder;
  std::vector<int> m_sides;
  bool m_usable = false;
  std::vector<std::string> m_folders;  // the folders it made, each after its parent
  std::vector<std::string> m_files;    // the index and the pictures shown now
  QString m_shown;
};

// The theme's index: one folder of pictures for each side. Trays that read only the item's own
// folder know no other theme's folders.
std::string trayThemeIndex(const std::vector<int>& sides);
// Where the picture of a side goes, relative to the theme's folder.
std::string trayThemePicture(const QString& name, int side);
// The name of a set of pictures: the same pictures, the same name.
QString trayThemeName(const std::vector<QImage>& pictures);
// This process's theme folder in the user's runtime folder; empty without one.
std::string trayThemeFolder();
