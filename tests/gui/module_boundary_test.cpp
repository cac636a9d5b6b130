// The executable and its GUI module: one exported entry point, a version check, the application
// stopped with one line when the module cannot be used, the command line never loading it, and
// an installation in which the program finds its module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/gui_module.h"
#include "install_tree.h"
#include "platform/spawn.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

platform::SpawnResult run(const std::string& program, std::vector<std::string> arguments,
                          platform::PipedStream piped = platform::PipedStream::output) {
  return platform::spawn({program, std::move(arguments), {}, piped, std::chrono::seconds(120)});
}

// The binary alone in a folder of its own, with `module` beside it when given.
std::string placeBinary(const TempFolder& folder, const char* module = nullptr) {
  const std::string binary = folder / "tavlin";
  fs::copy_file(TAVLIN_BINARY, binary);
  if (module) fs::copy_file(module, folder / kGuiModuleFile);
  return binary;
}

long lineCount(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

// Run as root (as on CI), the application first says whose sessions it shows; what follows is
// what these tests look at.
std::string afterRootNote(const std::string& errors) {
  if (!errors.starts_with("tavlin: running as root")) return errors;
  return errors.substr(errors.find('\n') + 1);
}

TEST(ModuleBoundary, TheModuleExportsItsEntryPointAndNothingElse) {
  if (!fs::exists("/usr/bin/nm")) GTEST_SKIP() << "needs nm (binutils) to read the module's symbols";
  const platform::SpawnResult symbols = run("/usr/bin/nm", {"-D", "--defined-only", TAVLIN_MODULE});
  ASSERT_EQ(symbols.exitStatus, 0);
  EXPECT_EQ(lineCount(symbols.output), 1) << symbols.output;
  EXPECT_TRUE(symbols.output.ends_with(" T tavlin_gui_module\n")) << symbols.output;
}

TEST(ModuleBoundary, WithoutItsModuleTheApplicationSaysSoInOneLineAndFails) {
  TempFolder folder;
  const std::string binary = placeBinary(folder);
  platform::SpawnResult missing = run(binary, {}, platform::PipedStream::error);
  missing.output = afterRootNote(missing.output);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_TRUE(missing.output.starts_with("tavlin: cannot start the tray application: its module is missing (no " +
                                         folder.path() + "/libtavlin_gui.so or "))
      << missing.output;
  EXPECT_TRUE(missing.output.ends_with("/tavlin/libtavlin_gui.so)\n")) << missing.output;
  EXPECT_EQ(lineCount(missing.output), 1);

  // The logo strip stays silent and ends with status 0.
  const platform::SpawnResult logo = run(binary, {"--render-logo", folder / "logo.png"});
  EXPECT_EQ(logo.exitStatus, 0);
  EXPECT_EQ(logo.output, "");
  EXPECT_FALSE(fs::exists(folder / "logo.png"));
}

TEST(ModuleBoundary, AModuleOfAnotherVersionIsRefusedAndTheCommandLineNeverLoadsIt) {
  TempFolder folder;
  const std::string binary = placeBinary(folder, TAVLIN_OTHER_MODULE);
  const platform::SpawnResult refused = run(binary, {"--welcome"}, platform::PipedStream::error);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(afterRootNote(refused.output), "tavlin: cannot start the tray application: " + folder.path() +
                                "/libtavlin_gui.so is of version " + std::to_string(kGuiModuleVersion + 1) +
                                ", this program needs version " + std::to_string(kGuiModuleVersion) + "\n");
  const platform::SpawnResult logo = run(binary, {"--render-logo", folder / "logo.png"});
  EXPECT_EQ(logo.exitStatus, 0);
  EXPECT_EQ(logo.output, "other module loaded\n");  // loaded, asked for its version, left alone
  EXPECT_FALSE(fs::exists(folder / "logo.png"));

  const platform::SpawnResult commandLine = run(binary, {"--kill"});
  EXPECT_EQ(commandLine.exitStatus, 1);
  EXPECT_EQ(commandLine.output.find("other module loaded"), std::string::npos) << commandLine.output;
}

// Section names that only symbols and debug information use.
bool stripped(const std::string& file) {
  const platform::SpawnResult sections = run("/usr/bin/readelf", {"-S", "-W", file});
  return sections.exitStatus == 0 && sections.output.find(" .symtab ") == std::string::npos &&
         sections.output.find(" .debug_") == std::string::npos;
}

TEST(ModuleBoundary, AnInstalledProgramIsStrippedAndFindsItsModule) {
  TempFolder prefix;
  const platform::SpawnResult installed = installTree(prefix.path());
  ASSERT_EQ(installed.exitStatus, 0) << installed.output;
  const platform::SpawnResult logo = run(prefix / "bin/tavlin", {"--render-logo", prefix / "logo.png"});
  EXPECT_EQ(logo.exitStatus, 0);
  EXPECT_TRUE(fs::is_regular_file(prefix / "logo.png")) << "the installed program did not find its module";
  EXPECT_FALSE(fs::exists(prefix / "bin/" + kGuiModuleFile));

  if (!fs::exists("/usr/bin/readelf")) GTEST_SKIP() << "needs readelf (binutils) to read the sections";
  EXPECT_TRUE(stripped(prefix / "bin/tavlin"));
  EXPECT_TRUE(stripped(prefix / "lib/tavlin/" + kGuiModuleFile));
}

}  // namespace
