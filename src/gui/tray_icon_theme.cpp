/*
 * Keeps the tray item's pictures in a hicolor icon theme of the program's own under the runtime
 * folder, for trays that read a theme rather than the pixmaps. The constructor makes the folders
 * and the index.theme and records each folder and file it made. show writes one PNG per side under
 * a name hashed from the pixels, then drops the set shown before, keeping the index as the first
 * file. The destructor removes the recorded files, then the recorded folders, deepest first. show
 * takes pictures in the order and sizes of the sides given at construction.
 */
#include "gui/tray_icon_theme.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "controls/qt_text.h"
#include "platform/instance_lock.h"
#include "platform/private_folder.h"
#include "platform/user.h"

namespace {

namespace fs = std::filesystem;

// The theme every tray falls back to: its name needs no setting of the desktop's.
constexpr const char* kTheme = "hicolor";

// For 22 this gives "hicolor/22x22/apps".
std::string sideFolder(int side) {
  const std::string number = std::to_string(side);
  return std::string(kTheme) + "/" + number + "x" + number + "/apps";
}

bool writeWhole(const std::string& path, const std::function<bool(QSaveFile&)>& write) {
  QSaveFile file(toQString(path));
  return file.open(QIODevice::WriteOnly) && write(file) && file.commit();
}

}  // namespace

std::string trayThemeIndex(const std::vector<int>& sides) {
  std::string folders, entries;
  for (const int side : sides) {
    // Cutting "hicolor/" leaves the folder relative to the theme. Sides {16, 22} give
    // Directories=16x16/apps,22x22/apps and a Fixed section for each.
    const std::string folder = sideFolder(side).substr(std::string(kTheme).size() + 1);
    folders += (folders.empty() ? "" : ",") + folder;
    entries += "\n[" + folder + "]\nSize=" + std::to_string(side) + "\nContext=Applications\nType=Fixed\n";
  }
  return "[Icon Theme]\nName=Hicolor\nComment=tavlin's tray pictures\nDirectories=" + folders + "\n" + entries;
}

std::string trayThemePicture(const QString& name, int side) {
  return sideFolder(side) + "/" + name.toStdString() + ".png";
}

// Sizes and ARGB32 bytes of every picture go into the hash, so identical pictures give the same
// name and show writes nothing again. The name keeps 16 hex digits, the first 64 bits of the
// SHA-1.
QString trayThemeName(const std::vector<QImage>& pictures) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const QImage& picture : pictures) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const std::string size = std::to_string(argb.width()) + "x" + std::to_string(argb.height()) + ";";
    hash.addData(QByteArrayView(size.data(), static_cast<qsizetype>(size.size())));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes()));
  }
  return QStringLiteral("tavlin-") + QString::fromLatin1(hash.result().toHex().left(16));
}

std::string trayThemeFolder() {
  const std::string runtime = platform::runtimeFolder();
  // Empty without a runtime folder; the constructor then leaves the theme unusable. The pid keeps
  // two running copies apart.
  return runtime.empty() ? std::string() : runtime + "/tavlin-tray-" + std::to_string(platform::ownPid());
}

TrayIconTheme::TrayIconTheme(std::string folder, std::vector<int> sides)
    : m_folder(std::move(folder)), m_sides(std::move(sides)) {
  // Without a private folder m_usable stays false, and show answers nullopt every time.
  if (m_folder.empty() || platform::ownPrivateFolder(m_folder, platform::userId()).empty()) return;
  m_folders.push_back(m_folder);
  if (!makeFolder(m_folder + "/" + kTheme)) return;
  for (const int side : m_sides)
    if (!makeFolder(m_folder + "/" + sideFolder(side))) return;
  const std::string index = m_folder + "/" + kTheme + "/index.theme";
  const std::string text = trayThemeIndex(m_sides);
  // QSaveFile writes to a temporary file and renames it on commit, so a reader never finds half an
  // index.
  m_usable = writeWhole(index, [&text](QSaveFile& file) {
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  });
  if (m_usable) m_files.push_back(index);
}

TrayIconTheme::~TrayIconTheme() {
  remove(m_files);
  // Deepest first; a folder that holds something it did not make stays.
  std::error_code ignored;
  for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) fs::remove(*folder, ignored);
}

// Each level that is missing, so that only what was made here is taken away at the end.
bool TrayIconTheme::makeFolder(const std::string& path) {
  std::error_code error;
  fs::path level = m_folder;
  // For m_folder/hicolor/22x22/apps the parts are hicolor, 22x22 and apps. create_directory
  // returns false without an error for a level that exists, so that level is not recorded.
  for (const fs::path& part : fs::path(path).lexically_relative(m_folder)) {
    level /= part;
    if (fs::create_directory(level, error)) m_folders.push_back(level.string());
    if (error) return false;
  }
  return true;
}

std::optional<QString> TrayIconTheme::show(const std::vector<QImage>& pictures) {
  if (!m_usable || pictures.size() != m_sides.size()) return std::nullopt;
  const QString name = trayThemeName(pictures);
  if (name == m_shown) return name;
  std::vector<std::string> written;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // A wrong size or a failed write stops the loop. The partial set is then removed, and the
    // pictures shown before stay as they were.
    if (pictures[i].size() != QSize(m_sides[i], m_sides[i])) break;
    const std::string path = m_folder + "/" + trayThemePicture(name, m_sides[i]);
    if (!writeWhole(path, [&picture = pictures[i]](QSaveFile& file) { return picture.save(&file, "PNG"); })) break;
    written.push_back(path);
  }
  if (written.size() != pictures.size()) {
    remove(written);
    return std::nullopt;
  }
  // The index stays; the pictures shown before go.
  std::vector<std::string> before(m_files.begin() + 1, m_files.end());
  remove(before);
  m_files.resize(1);
  m_files.insert(m_files.end(), written.begin(), written.end());
  m_shown = name;
  return name;
}

void TrayIconTheme::remove(const std::vector<std::string>& files) {
  std::error_code ignored;
  for (const std::string& file : files) fs::remove(file, ignored);
}
