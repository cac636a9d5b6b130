// Session records are trusted only for the process that holds their pid now.
#include "common/json.h"
#include "discovery/scanner.h"
#include "discovery/session_records.h"

#include "fakes/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kStart = 30100;  // Mon Mar  4 09:05:01 2024 on the fake's clock

class SessionRecordsTest : public ::testing::Test {
 protected:
  TempFolder home;
  FakeProcesses fake;

  void SetUp() override { fake.home = home.path(); }

  void record(std::int32_t pid, const std::string& content) {
    writeFile(home / (".claude/sessions/" + std::to_string(pid) + ".json"), content);
  }
  static std::string withStart(const std::string& start) {
    return R"({"sessionId":"s","cwd":"/w","procStart":")" + start + R"("})";
  }

  std::vector<std::int32_t> accepted(const std::vector<std::int32_t>& pids) {
    std::vector<std::int32_t> result;
    for (const auto& [pid, value] : Scanner::records(pids, fake.services())) result.push_back(pid);
    return result;
  }
};

TEST_F(SessionRecordsTest, OnlyRecordsOfTheRunningProcessPass) {
  fake.processes = {
      FakeProcess(200, "claude").started(kStart),
      FakeProcess(201, "claude").started(40714),
      FakeProcess(202, "claude").started(40714),
      FakeProcess(204, "claude").started(kStart),
      FakeProcess(205, "claude").started(kStart),
      FakeProcess(206, "claude").started(kStart),
      FakeProcess(207, "claude").started(kStart),
      FakeProcess(208, "claude").started(kStart),
      FakeProcess(209, "claude").started(kStart),
      FakeProcess(210, "claude").started(kStart),
      FakeProcess(211, "claude").started(kStart + 100),
  };
  record(200, withStart("Mon Mar 4 09:05:01 2024"));    // the date form, the day unpadded
  record(201, withStart("40714"));                      // Linux: clock ticks since boot
  record(202, withStart("40715"));                      // another process on the same pid
  record(203, withStart("30100"));                      // no longer running
  record(204, R"({"procStart": 1709543101})");
  record(205, R"({"sessionId":"s"})");
  record(206, R"(["procStart"])");
  record(207, "{}");
  record(208, "{not json");
  record(210, withStart("  Mon  Mar 4   09:05:01 2024 "));
  record(211, withStart("Mon Mar 4 09:05:01 2024"));    // one second later: another process
  EXPECT_EQ(accepted({200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211}),
            (std::vector<std::int32_t>{200, 201, 210}));
}

TEST_F(SessionRecordsTest, KeepsTheWholeRecord) {
  fake.processes = {FakeProcess(200, "claude").started(kStart)};
  record(200, withStart("30100"));
  auto records = Scanner::records({200}, fake.services());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.at(200)["cwd"], "/w");
}

TEST_F(SessionRecordsTest, WithoutPidsOrHomeNothingPasses) {
  fake.processes = {FakeProcess(200, "claude").started(kStart)};
  record(200, withStart("30100"));
  EXPECT_TRUE(accepted({}).empty());
  fake.home.clear();
  EXPECT_TRUE(accepted({200}).empty());
}

// The date ps prints as "lstart" in UTC: whole seconds of ticks after the boot, the day padded.
TEST(SessionRecords, StartDates) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "Mon Mar  4 09:00:00 2024"},
      {30199, "Mon Mar  4 09:05:01 2024"},
      {123456700, "Mon Mar 18 15:56:07 2024"},
      {2592000000, "Sun Dec 29 09:00:00 2024"},
  };
  for (const auto& [ticks, date] : cases) EXPECT_EQ(records::startDate(ticks, FakeProcesses::kClock), date) << ticks;
  platform::ProcessClock slow = FakeProcesses::kClock;
  slow.ticksPerSecond = 1000;
  EXPECT_EQ(records::startDate(301999, slow), "Mon Mar  4 09:05:01 2024");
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
