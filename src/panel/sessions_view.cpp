/*
 * Builds the Sessions tab and keeps it in step with the store. The constructor lays out the idle
 * card over a stage where the empty state and the list overlap in one grid cell, runs one
 * unanimated sync, then syncs again on each StoreBridge::changed. sync refreshes the idle card,
 * the summary row and the empty-state texts, then gives LazyCards one key and height per open
 * session and live group, and last picks the empty state or the list. User actions write to the
 * store and redraw only the part they touch; m_confirming and m_customizing are view-only state
 * that each sync reads alongside the store.
 */
#include "panel/sessions_view.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "common/format.h"
#include "controls/card.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/reading_order.h"
#include "controls/scroll_column.h"
#include "controls/shown_text.h"
#include "controls/stepper.h"
#include "controls/symbol_view.h"
#include "controls/symbols.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/chip.h"
#include "panel/frame_texts.h"
#include "panel/running_session_card.h"
#include "panel/session_card.h"
#include "panel/sessions_look.h"
#include "panel/transitions.h"

namespace {

// The time of day alone, hours and minutes.
std::string timeOfDay(TimeStamp stamp) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(stamp.time_since_epoch()).count();
  // Formatted in local time with a 24-hour HH:mm pattern, e.g. 14:05; the date is dropped.
  return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm")).toStdString();
}

}  // namespace

SessionsView::SessionsView(StoreBridge& bridge, QWidget* parent) : QWidget(parent), m_bridge(bridge) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* idle = new QWidget;
  auto* idleInsets = new QVBoxLayout(idle);
  idleInsets->setContentsMargins(12, 0, 12, 10);
  idleInsets->addWidget(makeIdleCard());
  column->addWidget(idle);

  // The empty state and the list share one place, so one can fade out while the other comes in.
  auto* stage = new QWidget;
  auto* place = new QGridLayout(stage);
  place->setContentsMargins(0, 0, 0, 0);
  // Both widgets sit in cell (0, 0) and overlap; which one shows is left to showEmptyState.
  place->addWidget(makeEmptyState(), 0, 0);
  place->addWidget(makeList(), 0, 0);
  column->addWidget(stage, 1);

  // The first sync runs before the connection, with m_showsEmpty still unset, so the tab first
  // appears without fades and without a list turn.
  sync(false);
  // The signal's argument reaches sync as its animated flag.
  connect(&m_bridge, &StoreBridge::changed, this, &SessionsView::sync);
}

SessionsView::~SessionsView() = default;

QWidget* SessionsView::makeList() {
  m_listBox = new QWidget;
  auto* list = new QVBoxLayout(m_listBox);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  list->addWidget(makeSummaryRow());
  // The session cards and the live cards after them share the scroll column itself: a card that
  // leaves is drawn whole while its room closes, and a box of its own would cut it at its edge.
  m_scroll = new ScrollColumn(12, 12, 10);
  list->addWidget(m_scroll, 1);
  // The hooks capture this and read m_sessions and m_live, so they only make sense with the
  // snapshot syncLists took for the same keys.
  m_cards = std::make_unique<LazyCards<CardKey>>(*m_scroll, cardHooks());
  return m_listBox;
}

LazyColumn::Hooks SessionsView::cardHooks() {
  LazyColumn::Hooks hooks;
  // Indexes below the session count make running cards, the rest live cards: with 3 sessions and 2
  // groups, index 4 makes a SessionCard for m_live[1].
  hooks.make = [this](std::size_t index, QWidget& content) -> QWidget* {
    if (index < m_sessions.size()) return new RunningSessionCard(m_bridge, m_sessions[index], &content);
    return new SessionCard(m_bridge, m_live[index - m_sessions.size()], &content);
  };
  hooks.show = [this](QWidget& card, std::size_t index, bool animated) {
    // The static_cast relies on running cards coming first both in the keys and in m_sessions, so
    // an index below the session count always holds a RunningSessionCard.
    if (index < m_sessions.size()) static_cast<RunningSessionCard&>(card).setSession(m_sessions[index], animated);
    else static_cast<SessionCard&>(card).setGroup(m_live[index - m_sessions.size()], animated);
  };
  // No index is given here, so the kind is found by dynamic_cast; any card that is not a
  // RunningSessionCard is taken as a SessionCard.
  hooks.holds = [](const QWidget& card) {
    if (const auto* running = dynamic_cast<const RunningSessionCard*>(&card)) return running->holdsViewState();
    return static_cast<const SessionCard&>(card).holdsViewState();
  };
  return hooks;
}

RunningSessionCard* SessionsView::runningCard(std::int32_t pid) const {
  // A pid key is only ever given a RunningSessionCard by make, which is what the cast assumes.
  return static_cast<RunningSessionCard*>(m_cards->find(pid));
}

SessionCard* SessionsView::liveCard(const std::string& id) const {
  return static_cast<SessionCard*>(m_cards->find(id));
}

QWidget* SessionsView::makeIdleCard() {
  auto* card = new CardFrame(false);
  auto* rows = new QVBoxLayout(card);
  rows->setContentsMargins(11, 11, 11, 11);
  rows->setSpacing(9);

  auto* top = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new TextView(QStringLiteral("End idle sessions automatically"), systemFont(12, Weight::Medium),
                                Hue::Primary));
  m_idleDetail = new TextView(QString(), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  texts->addWidget(m_idleDetail);
  top->addLayout(texts, 1);
  m_switch = new ToggleSwitch(QString(), systemFont(12));
  top->addWidget(m_switch, 0, Qt::AlignVCenter);
  // clicked fires only for the user, never for the setChecked in syncIdleCard, so a sync never
  // writes the setting back.
  connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_bridge.store().setEndsIdleSessions(on); });
  rows->addLayout(top);

  rows->addWidget(makeChipRow());
  rows->addWidget(makeCustomRow());
  m_autoEnd = new TextView(QString(), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  rows->addWidget(m_autoEnd);
  return card;
}

QWidget* SessionsView::makeChipRow() {
  auto* row = new QWidget;
  auto* chips = new QHBoxLayout(row);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(5);
  // Chips are added in kIdlePresets order so m_chips[i] matches kIdlePresets[i], and "Custom"
  // comes last as m_chips.back(); syncIdleCard depends on both.
  for (const std::int64_t minutes : kIdlePresets) {
    auto* chip = new Chip(toQString(chipTitle(minutes)), false);
    connect(chip, &QAbstractButton::clicked, this, [this, minutes] { choosePreset(minutes); });
    m_chips.push_back(chip);
  }
  auto* custom = new Chip(QStringLiteral("Custom"), false);
  connect(custom, &QAbstractButton::clicked, this, &SessionsView::chooseCustom);
  m_chips.push_back(custom);
  // Stretch 1 on each chip gives all six equal widths.
  for (Chip* chip : m_chips) chips->addWidget(chip, 1);
  return row;
}

QWidget* SessionsView::makeCustomRow() {
  m_customRow = new QWidget;
  auto* row = new QHBoxLayout(m_customRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new TextView(QStringLiteral("Idle after"), systemFont(11.5), Hue::Primary));
  row->addStretch(1);
  m_customValue = new TextView(QString(), systemFont(11.5, Weight::Medium, Design::Monospaced), Hue::Primary);
  row->addWidget(m_customValue);
  m_stepper = new Stepper;
  row->addWidget(m_stepper);
  connect(m_stepper, &Stepper::stepped, this, &SessionsView::step);
  return m_customRow;
}

QWidget* SessionsView::makeEmptyState() {
  m_empty = new QWidget;
  auto* column = new QVBoxLayout(m_empty);
  column->setContentsMargins(30, 30, 30, 30);
  column->setSpacing(8);
  column->addStretch(1);
  column->addWidget(new SymbolView({"terminal", 30, Weight::Light}, Hue::Secondary), 0, Qt::AlignHCenter);
  // Both lines start empty; syncEmptyState fills them on every sync.
  m_emptyTitle = new TextView(QString(), systemFont(13, Weight::Semibold), Hue::Primary);
  m_emptyDetail = new TextView(QString(), systemFont(11), Hue::Secondary, TextView::Fit::wrap);
  for (TextView* line : {m_emptyTitle, m_emptyDetail}) {
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(line);
  }
  column->addStretch(1);
  return m_empty;
}

QWidget* SessionsView::makeSummaryRow() {
  m_summaryRow = new QWidget;
  auto* row = new QHBoxLayout(m_summaryRow);
  row->setContentsMargins(14, 0, 14, 9);
  row->setSpacing(8);
  m_summary = new TextView(QString(), systemFont(11), Hue::Secondary);
  m_question = new TextView(QString(), systemFont(11.5, Weight::Medium), Hue::Primary);
  // Summary and question share the row, and syncSummary shows only one of them at a time.
  row->addWidget(m_summary, 1);
  row->addWidget(m_question, 1);
  m_cancel = new PillButton(QStringLiteral("Cancel"), {Hue::Secondary, false});
  m_confirm = new PillButton(QStringLiteral("Kill idle"), {Hue::Red, true});
  m_killIdle = new PillButton(QStringLiteral("Kill idle"), {Hue::Red, false});
  for (PillButton* button : {m_killIdle, m_cancel, m_confirm}) row->addWidget(button);
  // "Kill idle" only asks; the ending itself happens through m_confirm, which calls killIdle.
  connect(m_killIdle, &QAbstractButton::clicked, this, [this] { setConfirming(true); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { setConfirming(false); });
  connect(m_confirm, &QAbstractButton::clicked, this, &SessionsView::killIdle);
  return m_summaryRow;
}

void SessionsView::sync(bool animated) {
  syncIdleCard();
  syncSummary();
  syncEmptyState();
  const Store& store = m_bridge.store();
  // Empty means no open session and no live group either.
  const bool empty = store.sessions().empty() && store.live().empty();
  // listTurns is computed before showEmptyState updates m_showsEmpty, so it compares with the last
  // sync: going from empty to one session gives true. On the first sync it is false.
  syncLists(animated, m_showsEmpty && *m_showsEmpty != empty);
  showEmptyState(empty, animated);
}

// Until a look has succeeded, no list says that no session is open.
void SessionsView::syncEmptyState() {
  // Set only while no look has succeeded; it then replaces both texts with the failure headline
  // and detail.
  const std::optional<std::string> unseen = m_bridge.store().firstLookFailure();
  m_emptyTitle->setText(unseen ? toQString(lookFailedHeadline()) : QStringLiteral("No sessions open"));
  m_emptyDetail->setText(unseen ? toQString(unseenDetail(*unseen, "Open sessions"))
                                : QStringLiteral("Claude Code sessions show up here while they run."));
}

// The cards come and go by their own transitions, a session's card scaling as it fades, so the
// list's box never fades as a whole: Qt cannot draw a fade inside a fade, and the box's would
// end theirs at once. The summary row fades in its place instead.
void SessionsView::showEmptyState(bool empty, bool animated) {
  // An unchanged state returns early, so repeated syncs do not restart fades; the first call, with
  // nothing stored, always goes on.
  if (m_showsEmpty && empty == *m_showsEmpty) return;
  m_showsEmpty = empty;
  if (empty) {
    m_empty->show();
    fadeIn(m_empty, animated, kPageScale);
    fadeOutAndHide(m_summaryRow, animated);
    hideWhenEmptied(m_listBox, animated);
    return;
  }
  m_listBox->show();
  // The box is put at full opacity at once, unanimated, since it never fades as a whole.
  fadeIn(m_listBox, false);
  m_summaryRow->show();
  fadeIn(m_summaryRow, animated);
  fadeOutAndHide(m_empty, animated, kPageScale);
}

void SessionsView::syncIdleCard() {
  const Store& store = m_bridge.store();
  const std::int64_t limit = store.idleLimitMinutes();
  m_switch->setChecked(store.endsIdleSessions());
  m_idleDetail->setText(toQString(idleCardDetail(store.endsIdleSessions(), limit)));
  const bool custom = showsCustomRow(m_customizing, limit);
  // Chip i is selected only outside the custom row and when its preset equals the limit: a limit
  // of 120 selects "2h", while 135 is no preset, so "Custom" is selected and its row shows.
  for (std::size_t i = 0; i < kIdlePresets.size(); ++i) m_chips[i]->setSelected(!custom && kIdlePresets[i] == limit);
  m_chips.back()->setSelected(custom);
  m_customRow->setVisible(custom);
  m_customValue->setText(toQString(formatLimit(limit)));
  // The first flag stays true while the limit is under 10080, the second while it is over 30, so
  // at exactly 30 the second is false.
  m_stepper->setLimits(limit < kStepperMaximum, limit > kStepperMinimum);
  const auto& autoEnd = store.lastAutoEnd();
  m_autoEnd->setVisible(autoEnd.has_value());
  // The text is set only when there is an ending to report; otherwise the line is just hidden.
  if (autoEnd) m_autoEnd->setText(toQString(autoEndText(autoEnd->count, timeOfDay(autoEnd->date))));
}

void SessionsView::syncSummary() {
  const Store& store = m_bridge.store();
  const auto idle = static_cast<std::int64_t>(store.idleSessions().size());
  // The question goes with the last idle session: there would be nothing left to end.
  if (idle == 0) m_confirming = false;
  m_summary->setText(toQString(sessionsSummary(static_cast<std::int64_t>(store.sessions().size()), idle,
                                          store.idleLimitMinutes())));
  m_question->setText(toQString(killIdleQuestion(idle)));
  setPlainToolTip(*m_killIdle, toQString(killIdleHelp(store.idleLimitMinutes())));
  m_summary->setVisible(!m_confirming);
  m_question->setVisible(m_confirming);
  // Cancel and confirm show only while asking, and "Kill idle" only while not asking and with an
  // idle session, so with none idle and no question the row has no button.
  showInPlace({{m_cancel, m_confirming}, {m_confirm, m_confirming}, {m_killIdle, !m_confirming && idle > 0}},
              m_confirming ? m_cancel : m_killIdle);
}

void SessionsView::syncLists(bool animated, bool listTurns) {
  const Store& store = m_bridge.store();
  // The store's lists are copied into members so the card hooks index the same snapshot the keys
  // below were built from.
  m_sessions = store.sessions();
  m_live = store.live();
  std::vector<CardKey> keys;
  std::vector<int> heights;
  keys.reserve(m_sessions.size() + m_live.size());
  heights.reserve(keys.capacity());
  for (const RunningSession& session : m_sessions) {
    // Sessions are keyed by pid and live groups by ID; the two types sit in different variant
    // alternatives, so their keys never collide.
    keys.emplace_back(session.process.pid);
    heights.push_back(RunningSessionCard::heightOf(session));
  }
  const SessionCard::Heights parts = SessionCard::heights();
  for (const SessionGroup& group : m_live) {
    keys.emplace_back(group.id);
    heights.push_back(parts.of(group));
  }
  // The live cards follow the session cards. They have no transition of their own, but fade in
  // and out as the list comes and goes, with the summary row.
  const auto transition = [animated, live = animated && listTurns](const CardKey& key) {
    if (std::holds_alternative<std::int32_t>(key)) return LazyColumn::Transition{animated, kCardScale};
    return LazyColumn::Transition{live, kRowScale};
  };
  m_cards->reset(keys, heights, transition, animated);
}

void SessionsView::choosePreset(std::int64_t minutes) {
  // Cleared before the store write so that syncIdleCard hides the custom row when the chosen value
  // is a preset.
  m_customizing = false;
  m_bridge.store().setIdleLimitMinutes(minutes);
  // Called directly because m_customizing is not in the store, so nothing else would redraw the
  // chips for it.
  syncIdleCard();
}

void SessionsView::chooseCustom() {
  // Nothing is written to the store: the row only shows the current limit, ready for the stepper.
  m_customizing = true;
  syncIdleCard();
}

void SessionsView::step(int direction) {
  Store& store = m_bridge.store();
  // steppedLimit keeps the result between 30 and 10080, so a step past either end stays at that
  // end.
  store.setIdleLimitMinutes(steppedLimit(store.idleLimitMinutes(), direction));
  syncIdleCard();
}

void SessionsView::setConfirming(bool confirming) {
  m_confirming = confirming;
  syncSummary();
}

void SessionsView::killIdle() {
  // The question is cleared first, so the row goes back to the summary whether or not anything is
  // ended.
  m_confirming = false;
  // Never a call for nothing: the idle sessions may have gone while the question showed.
  if (!m_bridge.store().idleSessions().empty()) m_bridge.store().killIdleSessions();
  syncSummary();
}
