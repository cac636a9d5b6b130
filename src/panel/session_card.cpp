/*
 * Shows one session group as a card: a header whose title row may carry a worktree tag, a summary
 * line and a Kill button, then one ProcRow per process below a divider. setGroup reconciles the
 * rows by pid from m_firstRow on, pushes each process into its row and redraws the header; sync
 * rereads the store's flags for rows and header without a new group. showHeader recomputes the
 * look with the store's protection check, so the Kill button's count and visibility follow
 * protection changes.
 */
#include "panel/session_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/divider.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/shown_text.h"
#include "controls/text_view.h"
#include "panel/card_header.h"
#include "panel/proc_line_geometry.h"
#include "panel/proc_row.h"
#include "panel/title_row.h"
#include "panel/worktree_tag.h"

SessionCard::SessionCard(StoreBridge& bridge, const SessionGroup& group, QWidget* parent)
    : CardFrame(true, parent), m_bridge(bridge), m_group(group) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(kCardHeaderInsetX, kCardHeaderInsetY, kCardHeaderInsetX, kCardHeaderInsetY);
  header->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(kCardLinesApart);
  m_title = new TextView(QString(), cardTitleFont(), Hue::Primary);
  m_titleRow = new TitleRow(m_title, nullptr, 6);
  m_subtitle = new TextView(QString(), cardSubtitleFont(), Hue::Secondary);
  texts->addWidget(m_titleRow);
  texts->addWidget(m_subtitle);
  header->addLayout(texts, 1);
  m_kill = new PillButton(QString(), {Hue::Red, false});
  header->addWidget(m_kill, 0, Qt::AlignVCenter);
  m_column->addLayout(header);
  m_column->addWidget(new Divider(0.4));
  // The header layout and divider occupy indexes 0 and 1, so rows are reconciled from index 2 and
  // never displace those two.
  m_firstRow = m_column->count();
  // The whole group goes to the store; the look's killable list only decides the label and whether
  // the button shows.
  connect(m_kill, &QAbstractButton::clicked, this, [this] { m_bridge.store().kill(m_group); });

  setGroup(group, false);
}

SessionCard::Heights SessionCard::heights() {
  const auto header = [](int title) {
    // The taller of the two text lines and the pill button, plus insets and the divider below; the
    // tagged variant treats the title line as the taller of the title font and the tag.
    return 2 * kCardHeaderInsetY + std::max(cardLinesHeight(title), pillButtonHeight()) + kCardDividerHeight;
  };
  const int title = textLineHeight(cardTitleFont());
  return {header(title), header(std::max(title, worktreeTagHeight())), procLineHeight()};
}

int SessionCard::Heights::of(const SessionGroup& group) const {
  // A group with a worktree and three processes gives taggedHeader + 3 × row.
  return (group.worktree ? taggedHeader : header) + static_cast<int>(group.procs.size()) * row;
}

bool SessionCard::holdsViewState() const {
  return std::any_of(m_order.begin(), m_order.end(), [](const ProcRow* row) { return row->holdsViewState(); });
}

WorktreeTag* SessionCard::tag() const {
  return static_cast<WorktreeTag*>(m_titleRow->tag());
}

void SessionCard::setGroup(const SessionGroup& group, bool animated) {
  m_group = group;
  m_order = m_rows.reconcile(
      *m_column, m_firstRow, m_group.procs, [](const Proc& proc) { return proc.pid; },
      [this](const Proc& proc) { return new ProcRow(m_bridge, proc, this); }, animated);
  // reconcile returns rows in the order of m_group.procs, so index i pairs each row with its
  // process; kept rows get their new values here.
  for (std::size_t i = 0; i < m_order.size(); ++i) m_order[i]->setProc(m_group.procs[i]);
  showHeader();
}

void SessionCard::sync() {
  for (ProcRow* row : m_order) row->sync();
  showHeader();
}

void SessionCard::showHeader() {
  const Store& store = m_bridge.store();
  m_look = sessionCardLook(m_group, [&store](const Proc& proc) { return store.isProtected(proc); });
  m_title->setText(toQString(m_look.title));
  m_subtitle->setText(toQString(m_look.subtitle));
  if (m_group.worktree) {
    // An existing tag is updated in place rather than rebuilt; a group without a worktree loses
    // its tag.
    if (auto* current = tag()) current->setWorktree(*m_group.worktree, store.home());
    else m_titleRow->setTag(new WorktreeTag(*m_group.worktree, store.home()));
  } else {
    m_titleRow->setTag(nullptr);
  }
  // Kill hides when every process is protected and killable is empty.
  m_kill->setVisible(!m_look.killable.empty());
  m_kill->setText(toQString(m_look.killLabel));
  setPlainToolTip(*m_kill, toQString(m_look.killHelp));
}
