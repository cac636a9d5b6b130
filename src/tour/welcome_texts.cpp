/*
 * Turns page numbers and store values into the tour's English strings without touching any widget.
 * The first page's words depend on where the tray sits, and the last names the scan interval. Two
 * helpers word the live line and the idle switch from counts, bytes and minutes through the shared
 * formatting functions.
 */
#include "tour/welcome_texts.h"

#include "common/format.h"
#include "common/text.h"

namespace {

PageWords firstPageWords(TrayPlace place) {
  // Without a tray the program has only its window, so the text says that closing the window ends
  // the program.
  if (place == TrayPlace::none)
    return {"tavlin lives in a window",
            "Your desktop has no system tray, so tavlin shows in a window of its own. The doll at its top "
            "opens up when a closed Claude Code session has left something running, and shows how many. "
            "Closing the window ends tavlin."};
  // Top and bottom come from where the tray item sits. Unknown carries no position, so it falls
  // back to the plain tray wording.
  const std::string where = place == TrayPlace::top      ? "sits at the top of your screen"
                            : place == TrayPlace::bottom ? "sits at the bottom of your screen"
                                                         : "sits in your system tray";
  return {"tavlin lives in your system tray",
          // The tour's own window has a taskbar entry while it is open.
          "After this tour, there is no taskbar entry and no window to look for. The doll " + where +
              ". It opens up when a closed Claude Code session has left something running, and shows how "
              "many."};
}

}  // namespace

PageWords welcomePageWords(int page, std::int64_t intervalSeconds, TrayPlace place) {
  switch (page) {
    case 0:
      return firstPageWords(place);
    case 1:
      return {"It finds what closed sessions left running",
              "Dev servers, watchers, emulators and browsers outlive the session that started them. "
              "tavlin lists them by session, with their ports and memory. Kill one, a session's worth, "
              "or all of them."};
    case 2:
      return {"It watches the sessions that are still open",
              "Every open session, working or idle, and for how long. End an idle one with a click, or "
              "let tavlin do it after a wait you choose."};
    case 3:
      return {"It shows what they left on disk",
              "Worktrees made for agents, scratch files of closed sessions, and caches that fill up "
              "again by themselves. See what takes the room and remove it. Nothing goes without a "
              "click."};
    default:
      // Reached by any page above 3 or below 0; the interval is shown in seconds as given, without
      // converting it.
      return {"You are set", "tavlin looks again every " + decimal(intervalSeconds) +
                                 " seconds, and reads only what is already on your computer. Nothing "
                                 "leaves it."};
  }
}

std::string rightNowLine(bool scanned, std::int64_t leftovers, std::uint64_t memory) {
  // Before the first scan finishes, the counts mean nothing, so a waiting line shows whatever the
  // numbers are.
  if (!scanned) return "Looking at this computer\u2026";
  // Zero, or a negative count, reads as nothing left; from one upward, counted picks the singular
  // or plural wording.
  if (leftovers < 1) return "On this computer right now: nothing left running.";
  return "On this computer right now: " + counted(leftovers, "leftover process", "leftover processes") + " holding " +
         formatBytes(memory) + ".";
}

std::string idleSwitchLabel(std::int64_t limitMinutes) {
  return "End sessions idle for more than " + formatLimit(limitMinutes) + " automatically";
}
