/*
 * Shows one disk item as a row and carries out its two-click removal through the store. Every
 * change, whether a new item from setItem, a click or a store update reaching sync, goes back
 * through sync. It rereads the store's removing set and failure, settles the confirming flag,
 * picks the action with diskAction, then updates the texts, the buttons, the line under them and
 * the dimming. The row itself keeps only the confirming flag; everything else is read again each
 * time.
 */
#include "panel/disk_row.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/divider.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/reading_order.h"
#include "controls/shown_text.h"
#include "controls/spinner.h"
#include "controls/symbol_view.h"
#include "controls/text_view.h"

namespace {

constexpr double kRemovingOpacity = 0.5;

}  // namespace

DiskRow::DiskRow(StoreBridge& bridge, const DiskItem& item, QWidget* parent)
    : QWidget(parent), m_bridge(bridge), m_item(item) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new Divider(0.4));
  m_body = new QWidget;
  outer->addWidget(m_body);

  auto* column = new QVBoxLayout(m_body);
  column->setContentsMargins(10, 7, 10, 7);
  column->setSpacing(5);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  m_title = new TextView(QString(), systemFont(12, Weight::Medium), Hue::Primary, TextView::Fit::middle);
  m_detail = new TextView(QString(), systemFont(10.5), Hue::Secondary, TextView::Fit::middle);
  texts->addWidget(m_title);
  texts->addWidget(m_detail);
  line->addLayout(texts, 1);
  line->addSpacing(8);
  m_size = new TextView(QString(), systemFont(10.5, Weight::Regular, Design::Monospaced), Hue::Secondary);
  m_size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  line->addWidget(m_size);
  m_spinner = new Spinner;
  m_lock = new SymbolView({"lock.fill", 10}, Hue::Secondary, 22);
  m_cancel = new PillButton(QStringLiteral("Cancel"), {Hue::Secondary, false});
  m_confirm = new PillButton(QString(), {Hue::Red, true});
  m_first = new PillButton(QString(), {Hue::Red, false});
  // All five action widgets sit in the line from the start; showAction only switches which of them
  // are visible.
  for (QWidget* action : std::initializer_list<QWidget*>{m_spinner, m_lock, m_cancel, m_confirm, m_first})
    line->addWidget(action, 0, Qt::AlignVCenter);
  column->addLayout(line);
  m_under = new TextView(QString(), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  column->addWidget(m_under);

  connect(m_first, &QAbstractButton::clicked, this, [this] { setConfirming(true); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { setConfirming(false); });
  connect(m_confirm, &QAbstractButton::clicked, this, &DiskRow::remove);
  sync();
}

void DiskRow::setItem(const DiskItem& item) {
  m_item = item;
  sync();
}

void DiskRow::sync() {
  const Store& store = m_bridge.store();
  const bool removing = store.removing().count(m_item.id) > 0;
  // A confirmation never outlives what it asks about: an item that turned busy, or is already
  // being removed, asks nothing any more.
  if (removing || m_item.state.kind == DiskItem::State::Case::busy) m_confirming = false;
  // Because the flag was cleared, the confirmation does not come back once the item stops being
  // busy or its removal ends.
  m_action = diskAction(m_item, removing, m_confirming);
  showTexts();
  showAction();
  const std::optional<Store::DiskFailure>& failure = store.diskFailure();
  // The store holds a single disk failure; only the row whose ID it names shows it.
  showUnderLine(failure && failure->id == m_item.id ? std::optional(failure->reason) : std::nullopt);
  showRemoving(removing);
}

void DiskRow::showTexts() {
  m_title->setText(toQString(m_item.title));
  m_detail->setText(toQString(m_item.detail));
  m_detail->setVisible(!m_item.detail.empty());
  m_size->setText(toQString(diskSizeText(m_item.bytes)));
  const bool large = diskItemLarge(m_item.bytes);
  m_size->setFont(systemFont(10.5, large ? Weight::Semibold : Weight::Regular, Design::Monospaced));
  m_size->setInk(large ? Hue::Orange : Hue::Secondary);
}

void DiskRow::showAction() {
  const DiskLabels labels = diskLabels(m_item);
  m_spinner->setVisible(m_action == DiskAction::spinner);
  m_lock->setVisible(m_action == DiskAction::lock);
  setPlainToolTip(*m_lock, toQString(m_item.state.reason));
  m_confirm->setText(toQString(labels.confirmLabel));
  m_first->setText(toQString(labels.shortLabel));
  // The first button stays disabled until the item has a measured size.
  m_first->setEnabled(m_item.bytes.has_value());
  const bool asking = m_action == DiskAction::confirm;
  showInPlace({{m_cancel, asking}, {m_confirm, asking}, {m_first, m_action == DiskAction::button}},
              asking ? m_cancel : m_first);
}

void DiskRow::showUnderLine(const std::optional<std::string>& failure) {
  // Reads m_confirming as sync has already settled it, so the line under the row and the action
  // shown agree.
  const std::optional<UnderLine> under = diskUnderLine(m_item, failure, m_confirming);
  m_under->setVisible(under.has_value());
  if (!under) return;
  m_under->setText(toQString(under->text));
  m_under->setInk(under->hue);
}

void DiskRow::showRemoving(bool removing) {
  // Whether an effect is set stands for the dimmed state, so an unchanged state touches nothing; a
  // second sync while removing keeps the effect already there.
  if (removing == (m_body->graphicsEffect() != nullptr)) return;
  // Setting no effect makes Qt delete the one the body had, which undims it.
  if (!removing) return m_body->setGraphicsEffect(nullptr);
  auto* dim = new QGraphicsOpacityEffect(m_body);
  dim->setOpacity(kRemovingOpacity);
  m_body->setGraphicsEffect(dim);
}

void DiskRow::setConfirming(bool confirming) {
  m_confirming = confirming;
  sync();
}

void DiskRow::remove() {
  m_confirming = false;
  // The flag is cleared first, and the sync after the store call rereads the removing set and
  // failure, so the row shows whatever state the call left with no confirmation pending.
  m_bridge.store().remove(m_item);
  sync();
}
