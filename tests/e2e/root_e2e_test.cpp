// The real binary started as root: the tray application's first line says that it shows root's
// sessions; the command line says it only when sudo started it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/spawn.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNote =
    "tavlin: running as root, so it shows root's Claude Code sessions, not yours; start it as your own user\n";

// Standard error of the binary run with arguments, a home of its own and SUDO_UID as given.
// The platform needs no display, so the application gets as far as its module.
platform::SpawnResult run(const std::string& binary, const TempFolder& home, std::vector<std::string> arguments,
                          const std::string& sudoUid) {
  return platform::spawn({binary,
                          std::move(arguments),
                          {{"HOME", home.path()},
                           {"XDG_CONFIG_HOME", home / ".config"},
                           {"SUDO_UID", sudoUid},
                           {"QT_QPA_PLATFORM", "offscreen"}},
                          platform::PipedStream::error,
                          std::chrono::seconds(60)});
}

TEST(RootE2E, StartedAsRootTavlinSaysWhoseSessionsItShows) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root";
  TempFolder home;
  // Alone in a folder, without its module, the application stops right after the note.
  const std::string binary = home / "tavlin";
  fs::copy_file(TAVLIN_BINARY, binary);
  const platform::SpawnResult application = run(binary, home, {}, "");
  EXPECT_EQ(application.exitStatus, 1);
  EXPECT_TRUE(application.output.starts_with(std::string(kNote) + "tavlin: cannot start the tray application: "))
      << application.output;

  // "--kill" without a pid scans, kills nothing and ends with status 1.
  const platform::SpawnResult sudo = run(binary, home, {"--kill"}, "1000");
  EXPECT_EQ(sudo.exitStatus, 1);
  EXPECT_EQ(sudo.output, kNote);
  const platform::SpawnResult login = run(binary, home, {"--kill"}, "");
  EXPECT_EQ(login.exitStatus, 1);
  EXPECT_EQ(login.output, "");
}

}  // namespace
