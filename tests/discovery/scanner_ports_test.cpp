// Listening ports of the listed processes: a look that remembers what their descriptors held gives
// what a look that follows every descriptor gives, and follows only those of new processes, or all
// of them once the machine's listening sockets changed.
#include "discovery/process_memo.h"
#include "discovery/scanner.h"

#include "fakes/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const std::string kSession = "aaaaaaaa-0000-4000-8000-00000000000a";
const std::string kMarked = "TERM=xterm CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=" + kSession;

class PortsTest : public ::testing::Test {
 protected:
  TempFolder home;
  FakeProcesses fake;
  std::shared_ptr<scanning::ProcessMemo> memo = std::make_shared<scanning::ProcessMemo>();
  std::vector<Proc> listed;  // by the last look

  void SetUp() override {
    fake.home = home.path();
    fake.processes = {
        FakeProcess(1, "systemd").parent(0).other(),
        FakeProcess(100, "tavlin"),
        FakeProcess(210, "node").env(kMarked).listen(3000),
        FakeProcess(211, "sleep").env(kMarked),
        FakeProcess(212, "vite").env(kMarked).listen(5173).listen(5173),
        FakeProcess(213, "bash").env("TERM=xterm").listen(22),  // nobody's leftover: never followed
    };
  }

  // A look with the memo, which must agree with one that follows every descriptor; whose
  // descriptors it followed.
  std::vector<std::int32_t> look() {
    Scanner::Services remembering = fake.services();
    remembering.memo = memo;
    fake.descriptorsFollowed.clear();
    listed = Scanner::scan(remembering);
    std::vector<std::int32_t> followed = fake.descriptorsFollowed;
    std::sort(followed.begin(), followed.end());
    EXPECT_EQ(listed, Scanner::scan(fake.services()));
    return followed;
  }

  std::vector<std::string> ports(std::int32_t pid) const {
    const auto found = std::find_if(listed.begin(), listed.end(), [pid](const Proc& proc) { return proc.pid == pid; });
    return found == listed.end() ? std::vector<std::string>{"not listed"} : found->ports;
  }

  FakeProcess& process(std::int32_t pid) {
    return *std::find_if(fake.processes.begin(), fake.processes.end(),
                         [pid](const FakeProcess& p) { return p.pid == pid; });
  }
};

const std::vector<std::int32_t> kLeftovers = {210, 211, 212};

TEST_F(PortsTest, WhileNothingChangesNoDescriptorIsFollowed) {
  EXPECT_EQ(look(), kLeftovers);
  EXPECT_EQ(ports(210), (std::vector<std::string>{"3000"}));
  EXPECT_EQ(ports(212), (std::vector<std::string>{"5173"}));
  EXPECT_EQ(look(), std::vector<std::int32_t>{});
  EXPECT_EQ(ports(212), (std::vector<std::string>{"5173"}));
  // A new leftover alone is followed.
  fake.processes.push_back(FakeProcess(214, "sleep").env(kMarked));
  EXPECT_EQ(look(), std::vector<std::int32_t>{214});
}

// A port that an old process opens later is a new listening socket of the machine: every
// descriptor is followed again, and the port shows.
TEST_F(PortsTest, APortOpenedLaterByAnOldProcessShows) {
  look();
  look();
  process(211).listen(8080);
  EXPECT_EQ(look(), kLeftovers);
  EXPECT_EQ(ports(211), (std::vector<std::string>{"8080"}));
  EXPECT_EQ(look(), std::vector<std::int32_t>{});
  EXPECT_EQ(ports(211), (std::vector<std::string>{"8080"}));
  // Another process's new socket changes the machine's sockets just the same.
  process(213).listen(2222);
  EXPECT_EQ(look(), kLeftovers);
}

TEST_F(PortsTest, APortClosedGoes) {
  look();
  process(210).sockets.clear();
  EXPECT_EQ(look(), kLeftovers);
  EXPECT_EQ(ports(210), std::vector<std::string>{});
}

// A socket handed on to a new process (as a fork hands it on) that the old one then closes stays
// among the machine's listening sockets: the old process is followed again because the new one
// holds a socket it held.
TEST_F(PortsTest, ASocketHandedOnAndClosedLeavesItsOldHolder) {
  process(210).holds(777, 4000);
  look();
  EXPECT_EQ(ports(210), (std::vector<std::string>{"3000", "4000"}));
  fake.processes.push_back(FakeProcess(214, "node").env(kMarked).holds(777, 4000));
  process(210).sockets = {{210001, 3000}};
  EXPECT_EQ(look(), (std::vector<std::int32_t>{210, 214}));
  EXPECT_EQ(ports(210), (std::vector<std::string>{"3000"}));
  EXPECT_EQ(ports(214), (std::vector<std::string>{"4000"}));
}

// A pid that another process took is a new process.
TEST_F(PortsTest, APidTakenByAnotherProcessIsFollowed) {
  look();
  process(212).started(12345);
  EXPECT_EQ(look(), std::vector<std::int32_t>{212});
}

// What was followed under other listening sockets (another look in between saw others) is not
// recalled.
TEST(PortsMemo, RecalledOnlyUnderTheSocketsItWasFollowedUnder) {
  scanning::ProcessMemo memo;
  const std::uint64_t first = memo.listeningGeneration({5, 7});
  EXPECT_EQ(memo.listeningGeneration({5, 7}), first);
  memo.keepSockets({{210, 400, {7}}}, first);
  EXPECT_EQ(memo.recallSockets(210, 400, first), (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(memo.recallSockets(210, 401, first), std::nullopt);  // another process with the pid
  EXPECT_EQ(memo.recallSockets(211, 400, first), std::nullopt);
  const std::uint64_t second = memo.listeningGeneration({5});
  EXPECT_NE(second, first);
  EXPECT_EQ(memo.recallSockets(210, 400, second), std::nullopt);
  EXPECT_EQ(memo.listeningGeneration({5, 7}), second + 1);  // the same as before, but not since
}

// Listening sockets that could not be read (no descriptor left) fail the look: no port is
// guessed, and no empty list passes for the answer.
TEST(Ports, SocketsThatCannotBeReadFailTheLook) {
  struct OutOfDescriptors : FakeProcesses {
    platform::ListeningSockets listening() override { return {{}, std::string("no file descriptor left")}; }
  } fake;
  fake.processes = {FakeProcess(210, "node").env(kMarked).listen(3000)};
  const Observation observation = Scanner::observe(fake.services());
  EXPECT_EQ(observation.failure, "no file descriptor left");
  EXPECT_TRUE(observation.procs.empty());
}

}  // namespace
