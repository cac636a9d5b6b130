#include "platform/login_item.h"

#include "common/path_text.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/own_process.h"
#include "platform/user.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kEntryCap = 64 * 1024;
// Around keys and values; a carriage return is the end of a line written with CR LF.
constexpr std::string_view kBlanks = " \t\r";

// One argument inside double quotes, as the desktop entry rules want it: ", `, $ and \ get a
// backslash, "%" is doubled (field codes), and then every backslash is doubled once more, because
// the string escapes of the file are undone before the quoting is.
std::string quotedArgument(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '%') quoted += '%';
    quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return quoted + "\"";
}

// Whether the [Desktop Entry] group says Hidden=true.
bool hidden(std::string_view text) {
  bool inEntry = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end), kBlanks);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inEntry && equals != std::string_view::npos && trimmed(line.substr(0, equals), kBlanks) == "Hidden" &&
        trimmed(line.substr(equals + 1), kBlanks) == "true")
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> desktopEntry(const std::string& executable) {
  if (executable.empty() || repairUtf8(executable) != executable) return std::nullopt;
  for (unsigned char c : executable)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  // The desktop's list of programs started at login shows the icon and the comment, as its menu
  // shows those of the installed entry.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=tavlin\n"
         "Comment=Find and clean up the processes, worktrees and folders that Claude Code sessions leave behind\n"
         "Exec=" + quotedArgument(executable) + "\n"
         "Icon=tavlin\n"
         "Terminal=false\n";
}

LoginItem LoginItem::standard() {
  const std::string folder = configFolder();
  return {folder.empty() ? std::string() : folder + "/autostart/tavlin.desktop", ownExecutable()};
}

std::optional<std::string> LoginItem::enable() const {
  if (file.empty()) return "No folder for the login item: the home folder is unknown";
  const std::optional<std::string> entry = desktopEntry(executable);
  if (!entry) return "Cannot start \"" + repairUtf8(executable) + "\" at login: its path cannot be written in an autostart entry";
  std::error_code error;
  const std::string folder = parentFolder(file);
  std::filesystem::create_directories(folder, error);
  if (error) return "Could not create " + folder + ": " + error.message();
  // Readable by all, as desktop entries are: it names nothing but our executable.
  return writeFileAtomically(file, *entry, 0644);
}

std::optional<std::string> LoginItem::disable() const {
  if (file.empty()) return std::nullopt;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (status.type() == std::filesystem::file_type::directory) return "Could not remove " + file + ": it is a folder";
  if (!std::filesystem::remove(file, error) && error) return "Could not remove " + file + ": " + error.message();
  return std::nullopt;
}

bool LoginItem::enabled() const {
  if (file.empty()) return false;
  const std::optional<std::string> text = readSmallFile(file, kEntryCap);
  return text && !hidden(*text);
}

}  // namespace platform
