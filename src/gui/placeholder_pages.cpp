// PLACEHOLDERS, to be replaced: until the Leftover, Sessions and Disk tabs (panel/tab_pages.h) and
// the Settings and About tabs and the tour (tour/tab_pages.h, tour/welcome.h) are merged, each
// page shows its name and the tour does not open. Once they are, panelPages() returns
// {makeLeftoverTab, makeSessionsTab, makeDiskTab, makeSettingsTab, makeAboutTab}, openWelcome()
// calls Welcome::show(bridge), and this file goes.
#include <QVBoxLayout>

#include "gui/pages.h"
#include "look/fonts.h"
#include "look/text_view.h"

namespace {

PageMaker placeholder(const char* name) {
  return [name](StoreBridge&, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* label = new TextView(name, systemFont(12), Hue::Tertiary);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
  };
}

}  // namespace

std::array<PageMaker, kPanelTabCount> panelPages() {
  return {placeholder("Leftover"), placeholder("Sessions"), placeholder("Disk"), placeholder("Settings"),
          placeholder("About")};
}

void openWelcome(StoreBridge&) {}
