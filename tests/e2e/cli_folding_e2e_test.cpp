// Applications that a session left behind, as the real binary lists and kills them as a throwaway
// user: a headless Chromium is one leftover with its helper processes, measured and killed with
// them; a node server's workers, though node started them, are leftovers of their own. Only
// processes the test started are ever named to the binary.
#include "cli_fixture.h"
#include "common/text.h"
#include "platform/proc_fs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr const char* kChromium = "/usr/lib/chromium/chromium";
constexpr const char* kNode = "/usr/bin/node";

// The process and every process below it, by pid.
std::vector<std::int32_t> tree(std::int32_t root) {
  std::vector<std::int32_t> found = {root};
  for (std::size_t at = 0; at < found.size(); ++at)
    for (std::int32_t child : platform::childPids(found[at])) found.push_back(child);
  std::sort(found.begin(), found.end());
  return found;
}

// The process lines of a listing by pid: age, memory, ports, command.
std::map<std::int32_t, std::vector<std::string>> rows(const std::string& listing) {
  std::map<std::int32_t, std::vector<std::string>> found;
  for (const std::string& line : lines(listing)) {
    if (!line.starts_with("    ")) continue;
    std::vector<std::string> parts = fields(line.substr(4));
    if (parts.size() != 5) continue;
    found[std::stoi(parts[0])] = {parts[1], parts[2], parts[3], parts[4]};
  }
  return found;
}

// N of a command that ends in " (+N helpers)"; 0 for any other.
std::size_t helperCount(const std::string& command) {
  const std::size_t open = command.rfind(" (+");
  if (open == std::string::npos || !command.ends_with(" helpers)")) return 0;
  return std::stoul(command.substr(open + 3));
}

std::uint64_t summedFootprints(const std::vector<std::int32_t>& pids) {
  std::uint64_t sum = 0;
  for (std::int32_t pid : pids) sum += platform::footprint(pid);
  return sum;
}

// Mebibytes as the listing writes them ("231 MB"); absent for any other form.
std::optional<std::uint64_t> mebibytes(const std::string& text) {
  if (!text.ends_with(" MB")) return std::nullopt;
  return readNumber<std::uint64_t>(text.substr(0, text.size() - 3));
}

// Gone: ended, or a zombie that nothing runs in, or its pid held by a later process.
bool gone(std::int32_t pid, std::uint64_t started) {
  const std::optional<platform::ProcessState> state = platform::processState(pid);
  return !state || state->zombie() || platform::startTicks(pid) != started;
}

TEST_F(CliE2E, AHeadlessBrowserIsOneLeftoverWithItsHelpersAndIsKilledWhole) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "needs " << kChromium;
  UserProcess& claude = startClaude();
  UserProcess& browser = startChild(
      claude, {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + user->home() + "/profile", "about:blank"});
  claude.end();

  // The browser starts its helpers as it goes: a listing counts once its tree held still while it
  // was made, and every process of the tree was listed, as a row or as a helper.
  ThrowawayUser::Finished listed;
  std::vector<std::int32_t> family;
  const auto browserCommand = [&]() -> std::string {
    const auto listedRows = rows(listed.output);
    const auto row = listedRows.find(browser.pid());
    return row == listedRows.end() ? "" : row->second[3];
  };
  const auto wholeTreeListed = [&] {
    const auto listedRows = rows(listed.output);
    std::size_t shown = helperCount(browserCommand());
    for (std::int32_t pid : family) shown += listedRows.contains(pid) ? 1 : 0;
    return shown == family.size();
  };
  // Its memory grows while it starts, too: the sum counts once it held within a tenth meanwhile.
  double summed = 0;
  const bool settled = waitFor([&] {
    const std::vector<std::int32_t> before = tree(browser.pid());
    const double summedBefore = static_cast<double>(summedFootprints(before)) / 1048576.0;
    listed = tavlin({"--list"});
    family = tree(browser.pid());
    summed = static_cast<double>(summedFootprints(family)) / 1048576.0;
    return family.size() > 2 && family == before && wholeTreeListed() &&
           std::abs(summed - summedBefore) <= 0.1 * summed;
  });
  ASSERT_TRUE(settled) << listed.output << "\nthe browser's processes: " << family.size();
  EXPECT_EQ(listed.status, 0) << listed.errors;
  EXPECT_EQ(helperCount(browserCommand()), family.size() - 1) << listed.output;

  // The browser's processes are one row, with the memory of them all. Its crash handlers, which it
  // hands over to init, are no children of it: rows of their own.
  for (const auto& [pid, row] : rows(listed.output))
    EXPECT_TRUE(pid == browser.pid() || row[3].starts_with("chrome_crashpad_handler ")) << row[3];
  EXPECT_TRUE(browserCommand().starts_with("chromium --headless ")) << browserCommand();
  const std::string memoryText = rows(listed.output).at(browser.pid())[1];
  const std::optional<std::uint64_t> memory = mebibytes(memoryText);
  ASSERT_TRUE(memory) << memoryText;
  EXPECT_GT(static_cast<double>(*memory), 0.75 * summed) << memoryText << " of " << summed << " MiB";
  EXPECT_LT(static_cast<double>(*memory), 1.35 * summed + 1) << memoryText << " of " << summed << " MiB";

  std::map<std::int32_t, std::uint64_t> starts;
  for (std::int32_t pid : family) starts[pid] = std::stoull(startTicks(pid));
  const ThrowawayUser::Finished killed = tavlin({"--kill", std::to_string(browser.pid())});
  EXPECT_EQ(killed.status, 0) << killed.errors;
  EXPECT_TRUE(killed.output.starts_with("pid " + std::to_string(browser.pid()) + ": gone, freed ")) << killed.output;
  for (const auto& [pid, started] : starts) EXPECT_TRUE(waitFor([&] { return gone(pid, started); })) << pid;
}

TEST_F(CliE2E, NodeWorkersAreLeftoversOfTheirOwn) {
  if (!std::filesystem::exists(kNode)) GTEST_SKIP() << "needs " << kNode;
  const std::string server = user->home() + "/server.js";
  std::ofstream(server) << "const { fork } = require('child_process');\n"
                           "if (process.argv[2] !== 'worker')\n"
                           "  for (let i = 0; i < 2; ++i) fork(__filename, ['worker']);\n"
                           "setInterval(() => {}, 1 << 30);\n";
  user->own(server);
  UserProcess& claude = startClaude();
  UserProcess& node = startChild(claude, {kNode, server});
  std::vector<std::int32_t> family;
  ASSERT_TRUE(waitFor([&] { return (family = tree(node.pid())).size() == 3; })) << family.size();
  claude.end();

  const ThrowawayUser::Finished listed = tavlin({"--list"});
  EXPECT_EQ(listed.status, 0) << listed.errors;
  const auto listedRows = rows(listed.output);
  EXPECT_EQ(lines(listed.output).at(0).substr(0, 11), "orphans: 3,") << listed.output;
  for (std::int32_t pid : family) {
    ASSERT_TRUE(listedRows.contains(pid)) << pid << "\n" << listed.output;
    const std::string& command = listedRows.at(pid)[3];
    EXPECT_TRUE(command.starts_with("node ")) << command;
    EXPECT_EQ(command.find("helpers)"), std::string::npos) << command;
  }
}

}  // namespace
