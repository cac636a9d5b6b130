#include "tour/logo_strip.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace {

// Runs the real binary in `folder` with no display and no platform named: the logo strip must
// need neither. Returns the exit status, or -1 when it did not exit normally.
int runWithoutDisplay(const std::string& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (key != "DISPLAY" && key != "WAYLAND_DISPLAY" && key != "QT_QPA_PLATFORM") environment.push_back(entry);
  }
  std::vector<char*> argv{const_cast<char*>(TAVLIN_BINARY)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(TAVLIN_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const QRgb kBackground = qRgb(255, 232, 199);

TEST(LogoStrip, SixDollsOnAWarmBackground) {
  const QImage strip = logo_strip::render();
  EXPECT_EQ(strip.size(), QSize(1284, 224));
  EXPECT_EQ(strip.pixel(0, 0), kBackground);
  EXPECT_EQ(strip.pixel(1283, 223), kBackground);
  EXPECT_EQ(strip.pixel(12 + 200 + 6, 112), kBackground);  // a gap between dolls
  // The first doll's body (design (12, 19) of a 200-point doll) is the doll's red.
  EXPECT_EQ(strip.pixel(12 + 100, 12 + 158), qRgb(239, 74, 60));
}

TEST(LogoStrip, WrittenByTheBinaryWithoutADisplay) {
  TempFolder folder;
  EXPECT_EQ(runWithoutDisplay(folder.path(), {"--render-logo", "logo.png"}), 0);
  const QImage written(QString::fromStdString(folder / "logo.png"));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), QSize(1284, 224));
  EXPECT_EQ(written.pixel(0, 0), kBackground);
}

TEST(LogoStrip, MissingFolderWritesNothingAndStillEndsWithZero) {
  TempFolder folder;
  EXPECT_EQ(runWithoutDisplay(folder.path(), {"--render-logo", folder / "missing/logo.png"}), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  EXPECT_EQ(runWithoutDisplay(folder.path(), {"--render-logo", ""}), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
