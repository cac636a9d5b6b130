/*
 * Shows the page for an empty list: a doll over a title and a detail, in one of three cases that
 * sync chooses. When the view celebrates and the store has freed memory to report, the title
 * reports it in larger green type and the doll starts open. When no look has yet succeeded, the
 * failure headline and unseen detail replace the given texts and the doll fades. Otherwise the
 * given title and detail show, and the first show springs the doll shut.
 */
#include "panel/clean_view.h"

#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/doll_view.h"
#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/text_view.h"
#include "panel/frame_texts.h"
#include "panel/session_card_look.h"

CleanView::CleanView(StoreBridge& bridge, std::string title, std::string detail, bool celebrates, QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_titleText(std::move(title)),
      m_detailText(std::move(detail)),
      m_celebrates(celebrates) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(30, 30, 30, 30);
  column->setSpacing(6);
  column->addStretch(1);
  // The doll starts open when freed memory will be shown, so the first show can spring it closed.
  m_doll = new DollView(kDollSide, freed() ? 1 : 0);
  column->addWidget(m_doll, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  m_title = new TextView(QString(), systemFont(14, Weight::Semibold), Hue::Primary, TextView::Fit::wrap);
  m_detail = new TextView(QString(), systemFont(11), Hue::Secondary, TextView::Fit::wrap);
  for (TextView* text : {m_title, m_detail}) {
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(text);
  }
  column->addStretch(1);
  sync();
}

void CleanView::showEvent(QShowEvent*) {
  // Later shows leave the doll as it is; once m_closed is set, sync also stops snapping it shut.
  if (m_closed) return;
  m_closed = true;
  m_doll->springTo(0, dollSpring);
}

const std::optional<Store::Freed>& CleanView::freed() const {
  // A view that does not celebrate always reports nothing freed, whatever the store holds.
  static const std::optional<Store::Freed> none;
  return m_celebrates ? m_bridge.store().freed() : none;
}

void CleanView::sync() {
  const std::optional<Store::Freed>& freed = this->freed();
  // Until a look has succeeded, an empty list says nothing of what is left.
  const std::optional<std::string> unseen = m_bridge.store().firstLookFailure();
  if (freed) {
    m_title->setFont(systemFont(26, Weight::Bold, Design::Rounded));
    m_title->setInk(Hue::Green);
    m_title->setText(toQString(freedTitle(freed->bytes)));
    m_detail->setFont(systemFont(12));
    m_detail->setText(toQString(freedDetail(freed->count)));
  } else {
    m_title->setFont(systemFont(14, Weight::Semibold));
    m_title->setInk(Hue::Primary);
    m_title->setText(toQString(unseen ? lookFailedHeadline() : m_titleText));
    m_detail->setFont(systemFont(11));
    m_detail->setText(toQString(unseen ? unseenDetail(*unseen, "Leftover processes") : m_detailText));
  }
  m_doll->setFaded(unseen && !freed);
  // The doll is open only while freed memory shows and the page has not closed it yet.
  if (!freed && !m_closed) m_doll->setOpenness(0);
}
