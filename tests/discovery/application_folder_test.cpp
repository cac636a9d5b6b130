// The folder that one application owns, and the folders that many programs share.
#include "discovery/application_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationFolder, IsTheExecutablesFolderUnlessManyProgramsShareIt) {
  const std::vector<std::string> searchPath = {"/usr/bin", "/home/dev/tools", "/usr/lib/ccache"};
  const scanning::SharedFolders shared{searchPath, "/home/dev"};
  struct Case {
    const char* executable;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      // One application's own folder: a packaged browser, a downloaded one, an Electron app, a build.
      {"/usr/lib/chromium/chromium", "/usr/lib/chromium"},
      {"/opt/google/chrome/chrome_crashpad_handler", "/opt/google/chrome"},
      {"/home/dev/.cache/ms-playwright/chromium-1140/chrome-linux/chrome",
       "/home/dev/.cache/ms-playwright/chromium-1140/chrome-linux"},
      {"/opt/Slack/slack", "/opt/Slack"},
      {"/usr/share/code/code", "/usr/share/code"},
      {"/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1"},
      {"/usr/libexec/gnome-shell/helper", "/usr/libexec/gnome-shell"},
      {"/home/dev/shop/target/debug/server", "/home/dev/shop/target/debug"},
      {"/home/dev/shop/server (deleted)", "/home/dev/shop"},
      // The system's program and library folders.
      {"/usr/bin/node", std::nullopt},
      {"/bin/sleep", std::nullopt},
      {"/usr/sbin/sshd", std::nullopt},
      {"/usr/local/bin/node", std::nullopt},
      {"/usr/lib/git-helper", std::nullopt},
      {"/usr/lib64/helper", std::nullopt},
      {"/usr/lib/x86_64-linux-gnu/helper", std::nullopt},
      {"/usr/lib/aarch64-linux-gnu/helper", std::nullopt},
      {"/lib/arm-linux-gnueabihf/helper", std::nullopt},
      {"/usr/libexec/helper", std::nullopt},
      {"/usr/games/sl", std::nullopt},
      {"/opt/tool", std::nullopt},
      {"/tmp/a.out", std::nullopt},
      {"/memfd:x", std::nullopt},
      // Program folders wherever they lie: a version manager's, a virtual environment's, npm's.
      {"/home/dev/.nvm/versions/node/v20.11.0/bin/node", std::nullopt},
      {"/home/dev/.local/bin/tool", std::nullopt},
      {"/home/dev/shop/.venv/bin/python3", std::nullopt},
      {"/home/dev/shop/node_modules/.bin/esbuild", std::nullopt},
      {"/snap/bin/code", std::nullopt},
      {"/usr/lib/jvm/java-17-openjdk-amd64/bin/java", std::nullopt},
      // The search path's folders and the home folder itself.
      {"/home/dev/tools/serve", std::nullopt},
      {"/usr/lib/ccache/gcc", std::nullopt},
      {"/home/dev/a.out", std::nullopt},
      // No absolute path: nothing to compare.
      {"node", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(scanning::applicationFolder(c.executable, shared), c.folder) << c.executable;
}

TEST(ApplicationFolder, SearchPathFoldersAreWrittenAsTheKernelWritesFolders) {
  EXPECT_EQ(scanning::searchPathFolders("/usr/local/bin:/usr/bin::.:bin:/home/dev//tools/:/"),
            (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/home/dev/tools", "/"}));
  EXPECT_TRUE(scanning::searchPathFolders("").empty());
}

}  // namespace
