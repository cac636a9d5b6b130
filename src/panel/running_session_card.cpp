/*
 * Shows one running session as a card: a header with a dot, title, summary and kill controls,
 * above the ProcRows of its background processes. setSession stores the session, hands its
 * processes to the rows and calls sync, which rebuilds the look from the store's clock and idle
 * limit, reads whether the session's pid is being killed, and refreshes the texts, divider and
 * rows. showControls then picks between the spinner, Kill, and the Cancel and End it pair from
 * m_killing and m_confirming, and dims the header while a kill runs. Kill either asks first or
 * calls the store at once, as the look's killAsks says.
 */
#include "panel/running_session_card.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/divider.h"
#include "controls/dot.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/reading_order.h"
#include "controls/shown_text.h"
#include "controls/spinner.h"
#include "controls/text_view.h"
#include "panel/card_header.h"
#include "panel/proc_rows.h"

namespace {

constexpr int kDotSide = 8;
constexpr double kKillingOpacity = 0.5;

}  // namespace

RunningSessionCard::RunningSessionCard(StoreBridge& bridge, const RunningSession& session, QWidget* parent)
    : CardFrame(true, parent), m_bridge(bridge), m_session(session) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_header = new QWidget;
  auto* header = new QHBoxLayout(m_header);
  header->setContentsMargins(kCardHeaderInsetX, kCardHeaderInsetY, kCardHeaderInsetX, kCardHeaderInsetY);
  header->setSpacing(9);
  m_dot = new Dot(Hue::Secondary, kDotSide);
  header->addWidget(m_dot);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(kCardLinesApart);
  m_title = new TextView(QString(), cardTitleFont(), Hue::Primary);
  m_subtitle = new TextView(QString(), cardSubtitleFont(), Hue::Secondary);
  texts->addWidget(m_title);
  texts->addWidget(m_subtitle);
  header->addLayout(texts, 1);
  m_spinner = new Spinner;
  m_cancel = new PillButton(QStringLiteral("Cancel"), {Hue::Secondary, false});
  m_end = new PillButton(QStringLiteral("End it"), {Hue::Red, true});
  m_kill = new PillButton(QStringLiteral("Kill"), {Hue::Red, false});
  setPlainToolTip(*m_kill, toQString(kEndSessionHelp));
  for (QWidget* control : std::initializer_list<QWidget*>{m_spinner, m_cancel, m_end, m_kill})
    header->addWidget(control, 0, Qt::AlignVCenter);
  column->addWidget(m_header);

  m_divider = new Divider(0.4);
  column->addWidget(m_divider);
  // The rows are built here and filled again by setSession below; that second pass keeps the same
  // widgets, since every key is already known.
  m_rows = new ProcRows(m_bridge, m_session.procs);
  column->addWidget(m_rows);

  connect(m_kill, &QAbstractButton::clicked, this, &RunningSessionCard::kill);
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { setConfirming(false); });
  connect(m_end, &QAbstractButton::clicked, this, &RunningSessionCard::end);
  // Called last because sync touches every widget made above.
  setSession(session, false);
}

int RunningSessionCard::heightOf(const RunningSession& session) {
  const int texts = cardLinesHeight(textLineHeight(cardTitleFont()));
  // The tallest of the two text lines, the pill button and the dot sets the header, plus the inset
  // above and below; without background processes sync hides the divider and rows, so only the
  // header counts.
  const int header = 2 * kCardHeaderInsetY + std::max({texts, pillButtonHeight(), kDotSide});
  if (session.procs.empty()) return header;
  return header + kCardDividerHeight + ProcRows::heightOf(session.procs);
}

bool RunningSessionCard::holdsViewState() const {
  return m_confirming || m_rows->holdsViewState();
}

void RunningSessionCard::setSession(const RunningSession& session, bool animated) {
  m_session = session;
  m_rows->setProcs(m_session.procs, animated);
  sync(animated);
}

void RunningSessionCard::sync(bool) {
  const Store& store = m_bridge.store();
  m_look = runningCardLook(m_session, store.now(), store.idleLimitMinutes());
  // The store marks a session as being killed by its own process's pid, not by its background
  // processes.
  m_killing = store.killing().count(m_session.process.pid) > 0;
  // A confirmation never outlives what it asks about: once the session is being ended it goes.
  if (m_killing) m_confirming = false;
  m_dot->setInk(m_look.dot.hue, m_look.dot.opacity);
  m_title->setText(toQString(m_look.title));
  m_subtitle->setText(toQString(m_look.subtitle));
  const bool background = !m_session.procs.empty();
  m_divider->setVisible(background);
  m_rows->setVisible(background);
  m_rows->sync();
  showControls();
}

void RunningSessionCard::showControls() {
  m_spinner->setVisible(m_killing);
  const bool asking = !m_killing && m_confirming;
  // Three cases: killing shows only the spinner; confirming shows Cancel and End it; otherwise
  // only Kill shows. asking is false while killing, so the pair never shows beside the spinner.
  showInPlace({{m_cancel, asking}, {m_end, asking}, {m_kill, !m_killing && !m_confirming}}, asking ? m_cancel : m_kill);
  // The header carries an opacity effect exactly while killing, so when the two already agree
  // there is nothing to change.
  if (m_killing == (m_header->graphicsEffect() != nullptr)) return;
  if (m_killing) {
    auto* dim = new QGraphicsOpacityEffect(m_header);
    dim->setOpacity(kKillingOpacity);
    m_header->setGraphicsEffect(dim);
  } else {
    // Qt deletes the installed effect when it is replaced, so the old dimming effect needs no
    // separate cleanup.
    m_header->setGraphicsEffect(nullptr);
  }
}

void RunningSessionCard::setConfirming(bool confirming) {
  m_confirming = confirming;
  showControls();
}

void RunningSessionCard::kill() {
  // Any status but idle makes the first click only show Cancel and End it, and End it does the
  // kill; an idle session is ended at once.
  if (m_look.killAsks) return setConfirming(true);
  m_bridge.store().kill(m_session);
}

void RunningSessionCard::end() {
  // The confirmation is cleared before asking the store, so the controls go back to their plain
  // state even before sync sees the kill.
  setConfirming(false);
  m_bridge.store().kill(m_session);
}
