/*
 * Shows a green rounded plate with an update title, a fixed explanation line and a restart button,
 * and hides itself while the updater reports no available version. It resyncs on every change of
 * the bridge, and the button asks the updater to restart. The layout's margins combine the outer
 * gap and the inner padding, so the contents sit inside the plate that paintEvent draws within the
 * outer margins.
 */
#include "panel/update_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/symbol_view.h"
#include "controls/text_view.h"
#include "panel/frame_texts.h"

namespace {

// Outside the plate: 12 left and right, 10 below; inside: 11 left and right, 8 above and below.
const QMargins kOuter(12, 0, 12, 10);
const QMargins kInner(11, 8, 11, 8);
constexpr double kRadius = 10;
constexpr double kFill = 0.13;
constexpr double kEdge = 0.3;

}  // namespace

UpdateBanner::UpdateBanner(StoreBridge& bridge, QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_title(new TextView(QString(), systemFont(12, Weight::Semibold), Hue::Primary)),
      m_restart(new PillButton(QStringLiteral("Restart now"), {Hue::Green, true})) {
  auto* symbol = new SymbolView(SymbolSpec{"arrow.down.circle.fill", 17}, Hue::Green);
  auto* detail = new TextView(QStringLiteral("Restart to start using it. It takes a few seconds."), systemFont(10.5),
                              Hue::Secondary);
  auto* words = new QVBoxLayout;
  words->setSpacing(1);
  words->addWidget(m_title);
  words->addWidget(detail);

  auto* row = new QHBoxLayout(this);
  // QMargins add side by side: 23 left and right, 8 above, 18 below.
  row->setContentsMargins(kOuter + kInner);
  row->setSpacing(9);
  row->addWidget(symbol);
  row->addLayout(words, 1);
  row->addWidget(m_restart);

  connect(m_restart, &QAbstractButton::clicked, this, [this] { m_bridge.updater().restart(); });
  connect(&m_bridge, &StoreBridge::changed, this, &UpdateBanner::sync);
  sync(false);
}

QString UpdateBanner::title() const {
  return m_title->text();
}

// The animated flag is ignored. The title changes only when a version exists, so a hidden banner
// keeps its last text.
void UpdateBanner::sync(bool) {
  const std::optional<std::string>& version = m_bridge.updater().availableVersion();
  if (version) m_title->setText(toQString(updateTitle(*version)));
  setVisible(version.has_value());
}

QRectF UpdateBanner::plate() const {
  return QRectF(rect().marginsRemoved(kOuter));
}

void UpdateBanner::paintEvent(QPaintEvent*) {
  const QColor green = themeFor(*this).green;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(plate(), kRadius), withOpacity(green, kFill));
  // The edge is a 1-pixel pen on the plate inset for that stroke, with a radius 0.5 smaller to
  // follow the inset.
  painter.strokePath(continuousRoundedRect(insetForStroke(plate(), 1), kRadius - 0.5),
                     QPen(withOpacity(green, kEdge), 1));
}
