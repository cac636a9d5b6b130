// Session records are trusted only for the process that holds their pid now.
#include "discovery/scanner.h"
#include "discovery/session_records.h"

#include "fakes/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPadded = "Mon Mar  4 09:05:01 2024";

class SessionRecordsTest : public ::testing::Test {
 protected:
  TempFolder home;
  FakeProcesses fake;
  Shell::Environment environment;

  void SetUp() override { fake.home = home.path(); }

  void record(std::int32_t pid, const std::string& content) {
    writeFile(home / (".claude/sessions/" + std::to_string(pid) + ".json"), content);
  }
  static std::string withStart(const std::string& start) {
    return R"({"sessionId":"s","cwd":"/w","procStart":")" + start + R"("})";
  }

  std::vector<std::int32_t> accepted(const std::vector<std::int32_t>& pids) {
    Scanner::Services services = fake.services();
    auto run = services.run;
    services.run = [&, run](const auto& program, const auto& arguments, const auto& env) {
      environment = env;
      return run(program, arguments, env);
    };
    std::vector<std::int32_t> result;
    for (const auto& [pid, value] : Scanner::records(pids, services)) result.push_back(pid);
    return result;
  }
};

TEST_F(SessionRecordsTest, OnlyRecordsOfTheRunningProcessPass) {
  fake.processes = {
      FakeProcess(200, "claude").started(kPadded),
      FakeProcess(201, "claude").started("Tue Mar  5 10:00:00 2024", 40714),
      FakeProcess(202, "claude").started("Tue Mar  5 10:00:00 2024", 40714),
      FakeProcess(204, "claude").started(kPadded),
      FakeProcess(205, "claude").started(kPadded),
      FakeProcess(206, "claude").started(kPadded),
      FakeProcess(207, "claude").started(kPadded),
      FakeProcess(208, "claude").started(kPadded),
      FakeProcess(209, "claude").started(kPadded),
      FakeProcess(210, "claude").started(kPadded),
  };
  record(200, withStart("Mon Mar 4 09:05:01 2024"));    // ps pads the day, the record does not
  record(201, withStart("40714"));                      // Linux: clock ticks since boot
  record(202, withStart("40715"));                      // another process on the same pid
  record(203, withStart(kPadded));                      // no longer running
  record(204, R"({"procStart": 1709543101})");
  record(205, R"({"sessionId":"s"})");
  record(206, R"(["procStart"])");
  record(207, "{}");
  record(208, "{not json");
  record(210, withStart("  Mon  Mar 4   09:05:01 2024 "));
  EXPECT_EQ(accepted({200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210}),
            (std::vector<std::int32_t>{200, 201, 210}));
  EXPECT_EQ(fake.runs.size(), 1u);
  EXPECT_EQ(fake.runs[0][2], "200,201,202,203,204,205,206,207,208,209,210");
  EXPECT_EQ(environment, (Shell::Environment{{"TZ", "UTC"}, {"LC_ALL", "C"}}));
}

TEST_F(SessionRecordsTest, KeepsTheWholeRecord) {
  fake.processes = {FakeProcess(200, "claude").started(kPadded)};
  record(200, withStart(kPadded));
  auto records = Scanner::records({200}, fake.services());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.at(200)["cwd"], "/w");
}

TEST_F(SessionRecordsTest, NoPidsRunNothing) {
  EXPECT_TRUE(accepted({}).empty());
  EXPECT_TRUE(fake.runs.empty());
}

TEST(SessionRecords, StartTimesFromCapturedPs) {
  std::ifstream file(std::string(TAVLIN_TEST_DATA) + "/scan_ps_lstart.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::map<std::int32_t, std::string> expected = {{19177, "Wed Dec 6 10:48:41 2026"},
                                                  {19178, "Wed Dec 16 10:48:41 2026"}};
  EXPECT_EQ(records::startTimes(text.str() + "x Wed\n19179\n"), expected);
}

TEST(SessionRecords, Milliseconds) {
  const std::pair<json::Value, std::optional<double>> cases[] = {
      {2500, 2500.0}, {1.5, 1.5}, {"2500", 2500.0}, {"+2.5e3", 2500.0}, {"-4", -4.0},
      {"12abc", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt}, {"+-1", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {true, std::nullopt}, {nullptr, std::nullopt},
      {json::Value::array({1}), std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(Scanner::milliseconds(&value), expected) << value;
  EXPECT_EQ(Scanner::milliseconds(nullptr), std::nullopt);
}

}  // namespace
