/*
 * Builds the Disk tab: a summary card, then one section per kind in diskSections order, each a
 * header with its total and a card holding a note followed by one DiskRow per item. Every store
 * change reaches sync, which rewrites the summary and hands each section's listed items to
 * syncSection. There the section fades in or out as its list fills or empties, and the keyed
 * reconcile matches rows to items by ID before each row is given its item again. Showing the tab
 * rereads the disk only when the last read is stale.
 */
#include "panel/disk_view.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/card.h"
#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/rolling_text.h"
#include "controls/scroll_column.h"
#include "controls/spinner.h"
#include "controls/symbol_view.h"
#include "controls/text_view.h"
#include "panel/disk_look.h"
#include "panel/disk_row.h"
#include "panel/transitions.h"

DiskView::DiskView(StoreBridge& bridge, QWidget* parent) : QWidget(parent), m_bridge(bridge) {
  m_scroll = scrollingPage(*this, 12, 12, 14);
  m_scroll->append(makeSummary());
  // Reserved up front so the section list does not reallocate while the loop fills it.
  m_sections.reserve(diskSections().size());
  for (const DiskSectionLook& look : diskSections()) {
    Section& section = m_sections.emplace_back();
    section.kind = look.kind;
    m_scroll->append(makeSection(section, look.title, look.note));
  }
  // The first fill is not animated; later ones come through the bridge's changed signal.
  sync(false);
  connect(&m_bridge, &StoreBridge::changed, this, &DiskView::sync);
}

QWidget* DiskView::makeSummary() {
  auto* card = new CardFrame(false);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(11, 11, 11, 11);
  row->setSpacing(10);
  row->addWidget(new SymbolView({"internaldrive", 20, Weight::Light}, Hue::Secondary, 30));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  m_title = new RollingText(systemFont(13, Weight::Semibold), Hue::Primary);
  m_detail = new TextView(QString(), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  texts->addWidget(m_title);
  texts->addWidget(m_detail);
  row->addLayout(texts, 1);
  m_spinner = new Spinner;
  row->addWidget(m_spinner);
  return card;
}

QWidget* DiskView::makeSection(Section& section, const char* title, const char* note) {
  section.widget = new QWidget;
  auto* column = new QVBoxLayout(section.widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 4, 0);
  header->addWidget(new TextView(toQString(title), systemFont(10, Weight::Semibold), Hue::Secondary), 1);
  section.total = new TextView(QString(), systemFont(10, Weight::Semibold, Design::Monospaced), Hue::Secondary);
  section.total->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  header->addWidget(section.total);
  column->addLayout(header);

  auto* card = new CardFrame(true);
  section.rows = new QVBoxLayout(card);
  section.rows->setContentsMargins(0, 0, 0, 0);
  section.rows->setSpacing(0);
  auto* noteView = new TextView(toQString(note), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  auto* noteBox = new QWidget;
  auto* noteInsets = new QVBoxLayout(noteBox);
  noteInsets->setContentsMargins(10, 8, 10, 8);
  noteInsets->addWidget(noteView);
  section.rows->addWidget(noteBox);
  // Rows go after the note, so reconcile starts at this index, 1 here, and leaves the note alone.
  section.firstRow = section.rows->count();
  column->addWidget(card);
  return section.widget;
}

void DiskView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system rather than from the tab being put on screen,
  // and it does not trigger a reread.
  if (event->spontaneous()) return;
  Store& store = m_bridge.store();
  // Example: with the last read 700 seconds before now, past 600, the disk list is read again.
  if (diskNeedsReread(store.diskRead(), store.now())) store.refreshDisk();
}

void DiskView::sync(bool animated) {
  const Store& store = m_bridge.store();
  // From one amount that can be freed to the next, the figures roll, whatever else changed with
  // them: a scan that starts or ends changes the title without a list change.
  const bool counts = !store.disk().empty() && store.diskRemovable() > 0;
  m_title->rollTo(toQString(diskSummaryTitle(store.disk().empty(), store.diskRemovable(), store.diskScanning())),
                  counts && m_titleCounts, kListAnimationSeconds);
  m_titleCounts = counts;
  m_detail->setText(toQString(diskSummaryDetail(store.diskFreed())));
  m_detail->setInk(store.diskFreed() > 0 ? Hue::Green : Hue::Secondary);
  m_spinner->setVisible(store.diskScanning());
  for (Section& section : m_sections) syncSection(section, store.diskListed(section.kind), animated);
}

void DiskView::syncSection(Section& section, const std::vector<DiskItem>& items, bool animated) {
  // Acting only on a change keeps a fade from restarting on every sync while the section stays
  // shown or stays hidden.
  if (const bool shown = !items.empty(); shown != section.shown) {
    section.shown = shown;
    if (shown) {
      section.widget->show();
      fadeIn(section.widget, animated);
    } else {
      fadeOutAndHide(section.widget, animated);
    }
  }
  section.total->setText(toQString(diskSectionTotal(items)));
  QWidget* card = section.rows->parentWidget();
  // Rows are matched to items by ID through the keyed list; any row it makes is parented to the
  // section's card.
  const auto rows = section.keyed.reconcile(
      *section.rows, section.firstRow, items, [](const DiskItem& item) { return item.id; },
      [this, card](const DiskItem& item) { return new DiskRow(m_bridge, item, card); }, animated);
  // Pairs each returned row with the item at the same index, so a kept row takes up that item's
  // new size and state.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->setItem(items[i]);
}

DiskRow* DiskView::row(const std::string& id) const {
  // Sections are searched in turn and the first row with that ID is returned; with none, null.
  for (const Section& section : m_sections)
    if (DiskRow* found = section.keyed.find(id)) return found;
  return nullptr;
}

QWidget* DiskView::section(DiskItem::Kind kind) const {
  for (const Section& section : m_sections)
    if (section.kind == kind) return section.widget;
  return nullptr;
}

TextView* DiskView::sectionTotal(DiskItem::Kind kind) const {
  for (const Section& section : m_sections)
    if (section.kind == kind) return section.total;
  return nullptr;
}
