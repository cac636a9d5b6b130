/*
 * Supplies the page makers, Leftover first, in tab order.
 */
#include "gui/pages.h"

#include "panel/tab_pages.h"
#include "tour/tab_pages.h"

std::array<PageMaker, kPanelTabCount> panelPages() {
  return {makeLeftoverTab, makeSessionsTab, makeDiskTab, makeSettingsTab, makeAboutTab};
}
