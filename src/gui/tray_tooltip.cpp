/*
 * Builds the tray tooltip's two texts from the store: after a failed look, the failure headline
 * and its reason; otherwise the leftover count, then where the leftovers came from and their
 * memory.
 */
#include "gui/tray_tooltip.h"

#include "app/store.h"
#include "panel/frame_texts.h"
#include "panel/panel_text.h"

TrayToolTipTexts trayToolTipTexts(const Store& store) {
  const std::string name = "tavlin" + std::string(kSummarySeparator);
  if (const std::optional<std::string>& failure = store.lookFailure()) return {name + lookFailedHeadline(), *failure};
  const std::int64_t processes = store.orphanCount();
  return {name + leftoverCountText(processes),
          leftoverOriginText(processes, closedSessions(store.orphans()), store.orphanMemory())};
}
