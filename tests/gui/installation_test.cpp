// An installation from the build tree: a desktop entry that starts the installed program, the doll
// as the application's icon at the usual sizes, and a tree configured without a build type builds
// for release.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <filesystem>

#include "install_tree.h"
#include "platform/login_item.h"
#include "platform/spawn.h"
#include "support/file_checks.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

platform::SpawnResult runTool(const std::string& program, std::vector<std::string> arguments) {
  return platform::spawn({program, std::move(arguments), {}, platform::PipedStream::output, std::chrono::seconds(300)});
}

// The value of key in a desktop entry's text; "" when it has none.
std::string value(const std::string& entry, const std::string& key) {
  const std::size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 2;
  return entry.substr(start, entry.find('\n', start) - start);
}

// The program of an Exec value: the entry's string escapes undone, then its first argument
// unquoted, field codes' "%%" read as "%".
std::string execProgram(const std::string& exec) {
  std::string text;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) {
      const char next = exec[++i];
      text += next == 's' ? ' ' : next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      text += exec[i];
    }
  }
  std::string program;
  const bool quoted = !text.empty() && text.front() == '"';
  for (std::size_t i = quoted ? 1 : 0; i < text.size(); ++i) {
    if (quoted && text[i] == '"') break;
    if (!quoted && text[i] == ' ') break;
    if (quoted && text[i] == '\\' && i + 1 < text.size()) ++i;
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    program += text[i];
  }
  return program;
}

// What Qt said while the scalable icon was read and drawn.
std::vector<std::string> complaints;
void complain(QtMsgType, const QMessageLogContext&, const QString& message) {
  complaints.push_back(message.toStdString());
}

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Characters that the entry's quoting must carry: a space, a dollar sign, a percent sign.
    prefix = folder / "my $apps 100%";
    const platform::SpawnResult installed = installTree(prefix);
    ASSERT_EQ(installed.exitStatus, 0) << installed.output;
  }

  TempFolder folder;
  std::string prefix;
};

TEST_F(Installation, ItsDesktopEntryStartsTheInstalledProgram) {
  const std::string file = prefix + "/share/applications/tavlin.desktop";
  const std::string entry = readText(file);
  ASSERT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
  EXPECT_EQ(value(entry, "Icon"), "tavlin");
  EXPECT_EQ(value(entry, "Type"), "Application");
  const std::string program = execProgram(value(entry, "Exec"));
  EXPECT_EQ(program, prefix + "/bin/tavlin") << value(entry, "Exec");

  // What the menu starts runs, finds its module and draws.
  const platform::SpawnResult logo = runTool(program, {"--render-logo", folder / "logo.png"});
  EXPECT_EQ(logo.exitStatus, 0) << logo.output;
  EXPECT_TRUE(fs::is_regular_file(folder / "logo.png"));

  // The entry that starts it at login shows in the desktop's settings as the menu's does.
  const std::optional<std::string> autostart = platform::desktopEntry(program);
  ASSERT_TRUE(autostart);
  for (const char* key : {"Name", "Comment", "Icon"}) EXPECT_EQ(value(*autostart, key), value(entry, key)) << key;
  writeFile(folder / "autostart/tavlin.desktop", *autostart);

  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "needs desktop-file-validate (desktop-file-utils)";
  for (const std::string& valid : {file, folder / "autostart/tavlin.desktop"}) {
    const platform::SpawnResult validated = runTool("/usr/bin/desktop-file-validate", {valid});
    EXPECT_EQ(validated.exitStatus, 0) << valid;
    EXPECT_EQ(validated.output, "") << valid;
  }
}

TEST_F(Installation, TheDollIsTheApplicationsIconAtTheUsualSizes) {
  const std::string theme = prefix + "/share/icons/hicolor";
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string name = std::to_string(side) + "x" + std::to_string(side);
    const QImage icon(QString::fromStdString(theme + "/" + name + "/apps/tavlin.png"));
    ASSERT_EQ(icon.size(), QSize(side, side)) << name;
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << name << ": the corner stays transparent";
    EXPECT_EQ(icon.pixelColor(side / 2, side * 3 / 4), QColor(239, 74, 60)) << name << ": the doll's red body";
  }
  const QtMessageHandler previous = qInstallMessageHandler(&complain);
  QSvgRenderer scalable(QString::fromStdString(theme + "/scalable/apps/tavlin.svg"));
  QImage drawn(48, 48, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  scalable.render(&painter);
  painter.end();
  qInstallMessageHandler(previous);
  ASSERT_TRUE(scalable.isValid());
  EXPECT_EQ(scalable.viewBoxF(), QRectF(0, 0, 24, 24));
  EXPECT_EQ(drawn.pixelColor(24, 36), QColor(239, 74, 60)) << "the doll's red body";
  EXPECT_EQ(complaints, std::vector<std::string>()) << "the scalable icon reads without a warning";
}

// The tree is configured with the generator and build tool of the build under test: CMake's own
// default needs make, which a machine set up for our build need not have.
TEST(BuildType, ATreeConfiguredWithoutOneBuildsForRelease) {
  TempFolder tree;
  const platform::SpawnResult configured =
      runTool(TAVLIN_CMAKE, {"-S", TAVLIN_SOURCE_DIR, "-B", tree.path(), "-G", TAVLIN_CMAKE_GENERATOR,
                         std::string("-DCMAKE_MAKE_PROGRAM=") + TAVLIN_MAKE_PROGRAM, "-DTAVLIN_GUI=OFF",
                         "-DTAVLIN_TESTS=OFF", "-DTAVLIN_BENCH=OFF"});
  ASSERT_EQ(configured.exitStatus, 0) << configured.output;
  const std::string cache = readText(tree / "CMakeCache.txt");
  EXPECT_NE(cache.find("\nCMAKE_BUILD_TYPE:STRING=Release\n"), std::string::npos);
  EXPECT_NE(cache.find(std::string("\nCMAKE_GENERATOR:INTERNAL=") + TAVLIN_CMAKE_GENERATOR + "\n"), std::string::npos);
}

}  // namespace
