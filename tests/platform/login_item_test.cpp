// The autostart entry, in a temporary configuration folder.
#include "platform/login_item.h"

#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using platform::desktopEntry;
using platform::LoginItem;

// Points XDG_CONFIG_HOME at a temporary folder for the life of the value.
class TemporaryConfig {
 public:
  // The old value is saved before setenv overwrites it, so the destructor can restore it, or unset
  // the variable if there was none.
  TemporaryConfig() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
    ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
  }
  ~TemporaryConfig() {
    if (m_old) {
      ::setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  const TempFolder& folder() const { return m_folder; }

 private:
  TempFolder m_folder;
  // Stays nullopt when XDG_CONFIG_HOME was unset, which is what tells the destructor to unset it
  // again.
  std::optional<std::string> m_old;
};

// Searching for "\nExec=" matches only at the start of a line, and +1 skips that newline. For
// "[Desktop Entry]\nExec=\"/x\"\n" the result is Exec="/x", cut at the next newline. When
// desktopEntry refuses the executable, the result is "(none)".
std::string execLine(const std::string& executable) {
  const std::optional<std::string> entry = desktopEntry(executable);
  if (!entry) return "(none)";
  const std::size_t start = entry->find("\nExec=") + 1;
  return entry->substr(start, entry->find('\n', start) - start);
}

TEST(LoginItem, RegistersOurOwnEntryAndRemovesOnlyIt) {
  TemporaryConfig config;
  const LoginItem item = LoginItem::standard();
  const std::string autostart = config.folder() / "config/autostart";
  // The entry lives under $XDG_CONFIG_HOME/autostart, so pointing the variable at the temporary
  // folder keeps the real one untouched.
  EXPECT_EQ(item.file, autostart + "/tavlin.desktop");
  EXPECT_FALSE(item.executable.empty());
  EXPECT_FALSE(item.enabled());

  // An unrelated entry in the same folder, which disabling ours must leave in place.
  writeFile(autostart + "/other.desktop", "[Desktop Entry]\nExec=other\n");
  EXPECT_EQ(item.set(true), std::nullopt);
  EXPECT_TRUE(item.enabled());
  const std::optional<std::string> text = platform::readSmallFile(item.file, 4096);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[Desktop Entry]\n"), std::string::npos);
  // The written file must contain exactly the Exec line that desktopEntry builds for this
  // executable, as a whole line.
  EXPECT_NE(text->find("\n" + execLine(item.executable) + "\n"), std::string::npos);
  // After a successful write, no file is left at the ".tmp" name.
  EXPECT_FALSE(std::filesystem::exists(item.file + ".tmp"));

  EXPECT_EQ(item.set(false), std::nullopt);
  EXPECT_FALSE(item.enabled());
  EXPECT_FALSE(std::filesystem::exists(item.file));
  EXPECT_TRUE(std::filesystem::exists(autostart + "/other.desktop"));
  // Disabling when the file is already gone still returns nullopt, not a reason.
  EXPECT_EQ(item.disable(), std::nullopt) << "an entry already gone is no failure";
}

// The entry is replaced in one step through a temporary file of its own, so nothing left at some
// temporary name stands in the way, and a link at the entry's name (a dotfiles checkout, say)
// stays a link to the new entry.
TEST(LoginItem, ReplacesTheEntryWholeThroughALink) {
  TemporaryConfig config;
  const LoginItem item = LoginItem::standard();
  const std::string kept = config.folder() / "dotfiles/tavlin.desktop";
  writeFile(kept, "[Desktop Entry]\nExec=old\nHidden=true\n");
  std::filesystem::create_directories(config.folder() / "config/autostart");
  // The entry's name is a link to a file outside the autostart folder.
  std::filesystem::create_symlink(kept, item.file);
  // A folder with contents at the ".tmp" name would block a write through a fixed temporary name.
  std::filesystem::create_directories(item.file + ".tmp/left");

  EXPECT_EQ(item.enable(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(item.file));
  EXPECT_TRUE(item.enabled());
  // The new entry ends up in the link's target, word for word what desktopEntry gives.
  EXPECT_EQ(platform::readSmallFile(kept, 4096), desktopEntry(item.executable));
  // Only two names may remain in the folder: the link and the pre-existing ".tmp" folder, so no
  // new temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.folder() / "config/autostart"),
                          std::filesystem::directory_iterator()),
            2) << "only the link and what was left there";
}

// "Hidden = true" with spaces around '=' counts as hidden. A Hidden=true under another group such
// as [Other] does not.
TEST(LoginItem, HiddenEntryCountsAsOff) {
  TemporaryConfig config;
  const LoginItem item = LoginItem::standard();
  writeFile(item.file, "[Desktop Entry]\nExec=\"/usr/bin/tavlin\"\nHidden = true\n");
  EXPECT_FALSE(item.enabled());
  writeFile(item.file, "[Desktop Entry]\nExec=\"/usr/bin/tavlin\"\nHidden=false\n[Other]\nHidden=true\n");
  EXPECT_TRUE(item.enabled());
  // Enabling rewrites the whole file, so the stale Hidden line is gone afterwards.
  EXPECT_EQ(item.enable(), std::nullopt);
  EXPECT_TRUE(item.enabled()) << "registering again replaces a hidden entry";
}

// A plain file where the autostart folder belongs makes enable return a reason naming "autostart".
TEST(LoginItem, FailuresComeBackAsReasons) {
  TemporaryConfig config;
  writeFile(config.folder() / "config/autostart", "a file where the folder should be");
  const LoginItem item = LoginItem::standard();
  const std::optional<std::string> reason = item.enable();
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("autostart"), std::string::npos);

  std::filesystem::remove(config.folder() / "config/autostart");
  // A folder at the entry's name makes disable fail, and the folder is left in place.
  std::filesystem::create_directories(item.file);  // a folder under our entry's name
  EXPECT_TRUE(item.disable());
  EXPECT_TRUE(std::filesystem::exists(item.file));

  // An empty file path fails. An executable name containing a newline is refused before anything
  // is written.
  EXPECT_TRUE((LoginItem{"", "/usr/bin/tavlin"}.enable()));
  EXPECT_TRUE((LoginItem{config.folder() / "x.desktop", "/opt/bad\nname"}.enable()));
  EXPECT_FALSE(std::filesystem::exists(config.folder() / "x.desktop"));
}

// Inside the quotes, '"', '$', '`' and '\' each get a backslash, and every backslash is then
// doubled again. For example '"' becomes \\", a single '\' becomes four, and '%' becomes %%. A
// valid two-byte UTF-8 sequence passes unchanged. A tab, a byte that is not valid UTF-8, or an
// empty name gives no entry.
TEST(LoginItem, ExecutableIsOneQuotedArgument) {
  const struct {
    const char* executable;
    const char* line;
  } rows[] = {
      {"/usr/bin/tavlin", R"(Exec="/usr/bin/tavlin")"},
      {"/home/a b/tavlin", R"(Exec="/home/a b/tavlin")"},
      {"/opt/say \"hi\"/t", R"(Exec="/opt/say \\"hi\\"/t")"},
      {"/opt/$HOME/`x`", R"(Exec="/opt/\\$HOME/\\`x\\`")"},
      {"/opt/back\\slash", R"(Exec="/opt/back\\\\slash")"},
      {"/opt/100%/t", R"(Exec="/opt/100%%/t")"},
      {"/opt/caf\xC3\xA9", "Exec=\"/opt/caf\xC3\xA9\""},
      {"/opt/tab\there", "(none)"},
      {"/opt/bad\xFF", "(none)"},
      {"", "(none)"},
  };
  for (const auto& row : rows) EXPECT_EQ(execLine(row.executable), row.line) << row.executable;
}

}  // namespace
