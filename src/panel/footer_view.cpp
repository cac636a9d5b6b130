/*
 * Shows one footer row that either reports the store's status or asks to confirm killing all
 * leftovers, and m_confirming chooses which. sync runs at construction and on each store change.
 * It recomputes the killable list, the question and the Kill all tooltip, picks which buttons
 * show, and ends in showStatus. showStatus picks the status line, and it keeps the one-second
 * ticker running only for the counting "Updated … ago" text while the footer is visible.
 */
#include "panel/footer_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <chrono>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/reading_order.h"
#include "controls/shown_text.h"
#include "controls/text_view.h"
#include "panel/frame_texts.h"

namespace {

// One second matches the whole-second resolution of the "ago" text.
constexpr std::chrono::seconds kTick{1};

std::uint64_t memoryOf(const std::vector<Proc>& procs) {
  std::uint64_t bytes = 0;
  for (const Proc& proc : procs) bytes += proc.memory;
  return bytes;
}

}  // namespace

FooterView::FooterView(StoreBridge& bridge, bool showKillAll, QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_showKillAll(showKillAll),
      m_status(new TextView(QString(), systemFont(10.5), Hue::Secondary)),
      m_question(new TextView(QString(), systemFont(11.5, Weight::Medium), Hue::Primary)),
      m_killAll(new PillButton(QStringLiteral("Kill all leftovers"), {Hue::Red, false})),
      m_quit(new PillButton(QStringLiteral("Quit"), {Hue::Secondary, false})),
      m_cancel(new PillButton(QStringLiteral("Cancel"), {Hue::Secondary, false})),
      m_killThem(new PillButton(QStringLiteral("Kill them"), {Hue::Red, true})),
      m_ticker(new QTimer(this)) {
  // Status and question share the stretching slot; sync never shows both at once.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 9, 12, 9);
  row->setSpacing(8);
  row->addWidget(m_status, 1);
  row->addWidget(m_question, 1);
  for (PillButton* button : {m_killAll, m_quit, m_cancel, m_killThem}) row->addWidget(button);

  // The first click only asks; killing happens only through Kill them.
  connect(m_killAll, &QAbstractButton::clicked, this, [this] { setConfirming(true); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { setConfirming(false); });
  connect(m_killThem, &QAbstractButton::clicked, this, &FooterView::killThem);
  connect(m_quit, &QAbstractButton::clicked, this, [] { QCoreApplication::quit(); });
  m_ticker->setInterval(kTick);
  connect(m_ticker, &QTimer::timeout, this, &FooterView::showStatus);
  // Every store change re-syncs; the animated flag is ignored.
  connect(&m_bridge, &StoreBridge::changed, this, &FooterView::sync);
  sync(false);
}

void FooterView::setShowKillAll(bool on) {
  // Setting the same tab again keeps an open question.
  if (on == m_showKillAll) return;
  m_showKillAll = on;
  m_confirming = false;
  sync(false);
}

void FooterView::setConfirming(bool on) {
  m_confirming = on;
  sync(false);
}

void FooterView::killThem() {
  // The list as it is at the moment of the click; never a kill of nothing.
  const std::vector<Proc> killable = m_bridge.store().killableOrphans();
  // The question closes before the kill, so the footer is back on its status even when nothing was
  // left to kill.
  setConfirming(false);
  if (!killable.empty()) m_bridge.store().kill(killable);
}

void FooterView::sync(bool) {
  const std::vector<Proc> killable = m_bridge.store().killableOrphans();
  // A question about nothing is not asked: the list emptied while it was shown.
  if (killable.empty()) m_confirming = false;
  m_question->setText(toQString(
      killQuestion(static_cast<std::int64_t>(killable.size()), memoryOf(killable))));
  // Leftovers that cannot be killed count as protected: 5 orphans with 3 killable give "2
  // protected processes are skipped".
  const std::int64_t protectedCount = m_bridge.store().orphanCount() - static_cast<std::int64_t>(killable.size());
  setPlainToolTip(*m_killAll, toQString(killAllHelp(protectedCount)));

  // Kill all needs the Leftover tab, no open question and something to kill.
  const bool killAll = !m_confirming && m_showKillAll && !killable.empty();
  m_status->setVisible(!m_confirming);
  m_question->setVisible(m_confirming);
  // The keyboard lands on Cancel when asked, and back on the button that asked when answered.
  showInPlace({{m_cancel, m_confirming}, {m_killThem, m_confirming}, {m_killAll, killAll}, {m_quit, !m_confirming}},
              m_confirming ? m_cancel : killAll ? m_killAll : m_quit);
  showStatus();
}

void FooterView::showStatus() {
  const Store& store = m_bridge.store();
  // The order of precedence is the freed banner, then a look failure, then a scan in progress,
  // then the time since the last scan.
  if (const std::optional<Store::Freed>& freed = store.freed()) {
    m_status->setFont(systemFont(11.5, Weight::Semibold));
    m_status->setInk(Hue::Green);
    m_status->setSymbol(SymbolSpec{"checkmark.circle.fill", 11.5, Weight::Semibold});
    m_status->setText(toQString(freedText(freed->bytes, freed->count)));
    // The ticker is stopped in each state whose text does not count on.
    m_ticker->stop();
    return;
  }
  m_status->setFont(systemFont(10.5));
  m_status->setInk(Hue::Secondary);
  m_status->setSymbol(std::nullopt);
  if (const std::optional<std::string>& failure = store.lookFailure()) {
    m_status->setText(toQString(lookFailedText(*failure)));
    m_ticker->stop();
    return;
  }
  if (!store.lastScan()) {
    m_status->setText(QStringLiteral("Scanning\u2026"));
    m_ticker->stop();
    return;
  }
  // With 125 seconds since the last scan, this gives "Updated 2 min, 5 sec ago".
  const auto ago = std::chrono::duration_cast<std::chrono::seconds>(store.now() - *store.lastScan());
  m_status->setText(toQString(updatedText(ago.count())));
  // The ticker starts only while the footer is shown; hideEvent stops it and showEvent restarts it
  // through showStatus.
  if (isVisible() && !m_ticker->isActive()) m_ticker->start();
}

void FooterView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // This refreshes a stale "ago" text and restarts the ticker.
  showStatus();
}

void FooterView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_ticker->stop();
}

QString FooterView::status() const {
  return m_status->text();
}

QString FooterView::question() const {
  // The question label keeps its text while hidden, so an empty string marks that no question is
  // being asked.
  return m_confirming ? m_question->text() : QString();
}
