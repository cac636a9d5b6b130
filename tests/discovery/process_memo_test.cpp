// A look that recalls the environments of the programs it saw before gives what a full look gives,
// and reads them only of programs it has not seen; where processes write it reads at every look.
#include "discovery/process_memo.h"
#include "discovery/scanner.h"

#include "fakes/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const std::string kSessionA = "aaaaaaaa-0000-4000-8000-00000000000a";
const std::string kSessionB = "bbbbbbbb-0000-4000-8000-00000000000b";

std::string markedFor(const std::string& session) { return "TERM=xterm CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=" + session; }

class ProcessMemoTest : public ::testing::Test {
 protected:
  TempFolder home;
  FakeProcesses fake;
  std::shared_ptr<scanning::ProcessMemo> memo = std::make_shared<scanning::ProcessMemo>();
  std::vector<std::int32_t> listed;       // by the last look
  std::vector<std::int32_t> outputsRead;  // by the last look

  void SetUp() override {
    fake.home = home.path();
    fake.processes = {
        FakeProcess(1, "systemd").parent(0).other(),
        FakeProcess(100, "tavlin"),
        FakeProcess(210, "node").env(markedFor(kSessionA)).in("/work/shop"),
        FakeProcess(211, "sleep").parent(210).env(markedFor(kSessionA)),
        FakeProcess(212, "python3").env(markedFor(kSessionB)),
        FakeProcess(213, "bash").env("TERM=xterm"),
        FakeProcess(214, "ssh-agent"),  // hidden
        FakeProcess(215, "node").env("TERM=xterm").writes("/tmp/claude-501/-x/" + kSessionB + "/tasks/t.output"),
        FakeProcess(216, "make").env("TERM=xterm").parent(212),
    };
  }

  // A look with the memo and one without, which must agree; the environments the first read.
  std::vector<std::int32_t> look() {
    Scanner::Services remembering = fake.services();
    remembering.memo = memo;
    fake.environmentsRead.clear();
    fake.outputsRead.clear();
    const std::vector<Proc> recalled = Scanner::scan(remembering);
    outputsRead = fake.outputsRead;
    std::vector<std::int32_t> read = fake.environmentsRead;
    std::sort(read.begin(), read.end());
    EXPECT_EQ(recalled, Scanner::scan(fake.services()));
    listed.clear();
    for (const Proc& proc : recalled) listed.push_back(proc.pid);
    std::sort(listed.begin(), listed.end());
    return read;
  }

  FakeProcess& process(std::int32_t pid) {
    return *std::find_if(fake.processes.begin(), fake.processes.end(),
                         [pid](const FakeProcess& p) { return p.pid == pid; });
  }
};

TEST_F(ProcessMemoTest, OnlyNewProgramsAreRead) {
  EXPECT_EQ(look(), (std::vector<std::int32_t>{210, 211, 212, 213, 214, 215, 216}));
  // Nothing new: only the hidden environment, which told nothing, is asked again.
  EXPECT_EQ(look(), (std::vector<std::int32_t>{214}));
  EXPECT_EQ(listed, (std::vector<std::int32_t>{210, 211, 212, 215, 216}));

  fake.processes.push_back(FakeProcess(217, "node").env(markedFor(kSessionB)));
  process(211).execs("TERM=xterm");                          // a new program: no marker now
  process(212).started(12345).env(markedFor(kSessionA));     // the pid went to another process
  process(213).environmentAt = 0;                             // where it lies is not shown
  process(216).faults += 3;                                   // it ran: read again to be sure
  EXPECT_EQ(look(), (std::vector<std::int32_t>{211, 212, 213, 214, 216, 217}));
  EXPECT_EQ(look(), (std::vector<std::int32_t>{213, 214}));
}

// A leftover that runs itself again with an open session's markers (in the same place, as without
// address randomisation) is that session's from the next look on.
TEST_F(ProcessMemoTest, AProgramRunAgainInTheSameProcessIsReadAgain) {
  look();
  process(212).execs(markedFor(kSessionA));
  EXPECT_EQ(look(), (std::vector<std::int32_t>{212, 214}));
  const std::vector<Proc> procs = Scanner::scan(fake.services());
  const auto found = std::find_if(procs.begin(), procs.end(), [](const Proc& proc) { return proc.pid == 212; });
  ASSERT_NE(found, procs.end());
  EXPECT_EQ(found->sessionID, kSessionA);
}

// Where a process writes is no part of its program: each look reads it again.
TEST_F(ProcessMemoTest, WhereProcessesWriteIsReadAtEveryLook) {
  look();
  EXPECT_EQ(look(), (std::vector<std::int32_t>{214}));
  EXPECT_EQ(outputsRead, (std::vector<std::int32_t>{213, 214, 215, 216}));
  process(215).writes("/dev/null");
  process(213).writes("/tmp/claude-501/-x/" + kSessionA + "/tasks/u.output");
  look();
  EXPECT_EQ(listed, (std::vector<std::int32_t>{210, 211, 212, 213, 216}));
}

// A process that ended is forgotten: one that took its pid with the same start (as a made-up
// world allows) is read afresh.
TEST_F(ProcessMemoTest, EndedProcessesAreForgotten) {
  look();
  const FakeProcess ended = process(210);
  std::erase_if(fake.processes, [](const FakeProcess& p) { return p.pid == 210; });
  EXPECT_EQ(look(), (std::vector<std::int32_t>{214}));
  fake.processes.push_back(ended);
  EXPECT_EQ(look(), (std::vector<std::int32_t>{210, 214}));
}

}  // namespace
