/*
 * Checks the texts and kill targets that sessionCardLook derives from a process group, and the
 * texts shown after processes are freed.
 */
#include "panel/session_card_look.h"

#include <gtest/gtest.h>

#include "panel_world.h"
#include "support/store_harness.h"

namespace {

// Marks a process as protected when its command contains the substring, so it is never counted
// among the killable ones.
bool protectsLimactl(const Proc& proc) {
  return proc.command.find("limactl") != std::string::npos;
}

}  // namespace

TEST(SessionCardLook, TitleSubtitleAndKillButton) {
  // Memory is 1 + 1 + 2 MB, which the subtitle shows as 4 MB; pid 2 is protected, which leaves two
  // killable processes, hence "Kill 2".
  const std::vector<Proc> three{makeProc(1, "0123456789ab", false, 60, 1024 * 1024),
                                makeProc(2, "0123456789ab", false, 60, 1024 * 1024, "limactl start"),
                                makeProc(3, "0123456789ab", false, 60, 2 * 1024 * 1024)};
  const SessionCardLook untitled = sessionCardLook(makeGroup("0123456789ab", three), protectsLimactl);
  EXPECT_EQ(untitled.title, "shop");
  // The long id shows only its first eight characters, while the short id "abc" further down shows
  // whole.
  EXPECT_EQ(untitled.subtitle, "01234567  \u00B7  3 processes  \u00B7  4 MB");
  EXPECT_EQ(untitled.killLabel, "Kill 2");
  ASSERT_EQ(untitled.killable.size(), 2u);
  EXPECT_EQ(untitled.killHelp, "Kill every process of this session, except protected ones");

  // Given a title, the card shows it as the title, and the name that was the title moves to the
  // front of the subtitle.
  const SessionCardLook titled = sessionCardLook(makeGroup("abc", {three[0]}, "Fix the login"), protectsLimactl);
  EXPECT_EQ(titled.title, "Fix the login");
  EXPECT_EQ(titled.subtitle, "shop  \u00B7  abc  \u00B7  1 process  \u00B7  1 MB");

  // A group whose only process is protected has nothing to kill.
  EXPECT_TRUE(sessionCardLook(makeGroup("abc", {three[1]}), protectsLimactl).killable.empty());
  const SessionCardLook inWorktree =
      sessionCardLook(makeGroup("abc", {withWorktree(three[0], "/w/agent", "agent")}), protectsLimactl);
  EXPECT_EQ(inWorktree.killHelp, "Kill every process this session left in this worktree, except protected ones");
}

TEST(SessionCardLook, FreedTexts) {
  // 412 × 1024 × 1024 bytes reads as 412 MB, so a MB here is 1024² bytes.
  EXPECT_EQ(freedTitle(412 * 1024 * 1024), "Freed 412 MB");
  EXPECT_EQ(freedDetail(1), "1 process killed. Nothing left running.");
  EXPECT_EQ(freedDetail(3), "3 processes killed. Nothing left running.");
}
