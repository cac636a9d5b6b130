/*
 * Builds the header row (doll, title over summary, refresh button) and keeps it in step with the
 * store through StoreBridge::changed. The constructor reads the store once to set the doll and the
 * summary without animation. sync then re-reads the store on every change: it springs the doll
 * only when the leftover state flips, and starts a full turn of the refresh arrow when a scan
 * begins. m_open and m_scanning remember the last seen state, so each transition is acted on once.
 */
#include "panel/panel_header.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/doll_view.h"
#include "controls/fonts.h"
#include "controls/icon_button.h"
#include "controls/qt_text.h"
#include "controls/shown_text.h"
#include "controls/text_view.h"
#include "panel/frame_texts.h"

namespace {

constexpr double kDollSide = 36;
constexpr double kSpinSeconds = 0.6;

}  // namespace

PanelHeader::PanelHeader(StoreBridge& bridge, std::function<void()> refresh, QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_doll(new DollView(kDollSide)),
      m_summary(new TextView(QString(), systemFont(11), Hue::Secondary)),
      m_refresh(new IconButton({"arrow.clockwise", 12, Weight::Semibold})),
      m_spin(this, 0, [this](double degrees) { m_refresh->setRotation(degrees); }) {
  auto* title = new TextView(QStringLiteral("tavlin"), systemFont(15, Weight::Semibold), Hue::Primary);
  auto* words = new QVBoxLayout;
  words->setSpacing(1);
  words->addWidget(title);
  words->addWidget(m_summary);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 10);
  row->setSpacing(10);
  row->addWidget(m_doll);
  row->addLayout(words, 1);
  row->addWidget(m_refresh);

  setPlainToolTip(*m_refresh, QStringLiteral("Refresh now"));
  m_refresh->setAccessibleName(QStringLiteral("Refresh now"));
  connect(m_refresh, &QAbstractButton::clicked, this, std::move(refresh));

  const Store& store = m_bridge.store();
  // Set directly rather than sprung, so a header created while leftovers exist shows the doll open
  // at once.
  m_open = store.orphanCount() > 0;
  m_scanning = store.scanning();
  m_doll->setOpenness(m_open ? 1 : 0);
  m_doll->setFaded(store.firstLookFailure().has_value());
  m_summary->setText(toQString(headerSummary(store)));
  connect(&m_bridge, &StoreBridge::changed, this, &PanelHeader::sync);
}

QString PanelHeader::summary() const {
  return m_summary->text();
}

double PanelHeader::dollTarget() const {
  return m_open ? 1 : 0;
}

void PanelHeader::sync(bool) {
  const Store& store = m_bridge.store();
  m_summary->setText(toQString(headerSummary(store)));
  m_doll->setFaded(store.firstLookFailure().has_value());
  // Compared with the last seen state, so the spring starts only when leftovers appear or the last
  // one goes.
  if (const bool open = store.orphanCount() > 0; open != m_open) {
    m_open = open;
    m_doll->springTo(open ? 1 : 0, dollSpring);
  }
  // One full turn at the start of every scan, whoever started it; never when it ends.
  if (store.scanning() && !m_scanning) m_spin.easeTo(m_spin.target() + 360, kSpinSeconds, kEaseInOut);
  // Stored after the spin check, so only a change from not scanning to scanning turns the arrow.
  // The spin eases to its previous target plus 360, so turns accumulate instead of snapping back.
  m_scanning = store.scanning();
}
