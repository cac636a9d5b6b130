/*
 * Shows the tour's pages in a fixed-size view: a slide stage above a row of page dots, Back and
 * Continue. go() clamps the target and moves to it, and showPage() builds the new slide, wires its
 * switches to the store and hands it to the stage. sync() rewrites every live part from the store
 * after each page change and whenever the bridge reports a change. Continue on the last page, like
 * Return or Enter there, calls the finish callback with true.
 */
#include "tour/welcome_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/qt_text.h"
#include "controls/reading_order.h"
#include "controls/text_view.h"
#include "controls/theme.h"
#include "controls/toggle_switch.h"
#include "tour/page_dots.h"
#include "tour/palette.h"
#include "tour/slide.h"
#include "tour/slide_stage.h"
#include "tour/tour_button.h"
#include "tour/welcome_texts.h"

namespace {

constexpr int kLastPage = kTourPages - 1;

struct Glow {
  QColor color;
  QPointF centre;  // fractions of the view
  double radius;
};

// Three soft colour pools painted over the page colour; their centres scale with the view's size,
// but their radii stay in pixels.
std::array<Glow, 3> glows() {
  return {Glow{withOpacity(Palette::red(), 0.22), {0.25, 0.1}, 380},
          Glow{withOpacity(Palette::yellow(), 0.1), {0.85, 0.3}, 320},
          Glow{QColor::fromRgbF(0.27f, 0.43f, 0.75f, 0.16f), {0.6, 1.0}, 400}};
}

}  // namespace

WelcomeView::WelcomeView(StoreBridge& bridge, std::function<void(bool)> finish, int page, TrayPlace place,
                         QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_finish(std::move(finish)),
      m_page(std::clamp(page, 0, kLastPage)),
      m_place(place),
      m_stage(new SlideStage) {
  setPalette(Palette::widgets());
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_stage, 1);
  layout->addWidget(controls());
  addShortcuts();
  showPage();
  connect(&m_bridge, &StoreBridge::changed, this, &WelcomeView::sync);
}

QColor WelcomeView::background() {
  return Palette::page();
}

QWidget* WelcomeView::controls() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(28, 8, 28, 24);
  layout->setSpacing(10);
  m_dots = new PageDots(m_page);
  m_back = new TourButton(QStringLiteral("Back"), TourButtonStyle{false});
  m_next = new TourButton(QStringLiteral("Continue"), TourButtonStyle{true});
  layout->addWidget(m_dots);
  layout->addStretch(1);
  layout->addWidget(m_back);
  layout->addWidget(m_next);
  // No bounds check is needed here: the button is hidden on page 0, and go() clamps anyway.
  connect(m_back, &QAbstractButton::clicked, this, [this] { go(m_page - 1); });
  connect(m_next, &QAbstractButton::clicked, this, &WelcomeView::onward);
  return row;
}

void WelcomeView::addShortcuts() {
  auto* back = new QShortcut(QKeySequence(Qt::Key_Left), this);
  connect(back, &QShortcut::activated, this, [this] {
    // Guarded because the Left key works even while Back is hidden; on page 0 it does nothing and
    // leaves the direction as it was.
    if (m_page >= 1) go(m_page - 1);
  });
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* onward = new QShortcut(QKeySequence(key), this);
    connect(onward, &QShortcut::activated, this, &WelcomeView::onward);
  }
}

void WelcomeView::onward() {
  // On the last page Continue finishes instead of moving on; with no callback set, it does
  // nothing.
  if (m_page >= kLastPage) {
    if (m_finish) m_finish(true);
    return;
  }
  go(m_page + 1);
}

void WelcomeView::go(int target) {
  target = std::clamp(target, 0, kLastPage);
  // Sets the direction of the stage's transition; a move to the same page counts as backward.
  m_forward = m_page < target;
  m_page = target;
  showPage();
}

void WelcomeView::showPage() {
  // makeWelcomeSlide resets m_parts, so the old slide's parts stop being refreshed, and each new
  // slide's switches get fresh connections.
  Slide* slide = makeWelcomeSlide(m_page, m_bridge.store(), m_place, m_parts);
  if (m_parts.idle)
    connect(m_parts.idle, &QAbstractButton::clicked, this, [this](bool on) { m_bridge.store().setEndsIdleSessions(on); });
  if (m_parts.login) connect(m_parts.login, &QAbstractButton::clicked, this, &WelcomeView::loginToggled);
  m_stage->present(slide, m_forward);
  m_dots->setPage(m_page);
  m_back->setVisible(m_page >= 1);
  m_next->setText(m_page >= kLastPage ? QStringLiteral("Open tavlin") : QStringLiteral("Continue"));
  sync(false);
}

void WelcomeView::setTrayPlace(TrayPlace place) {
  if (place == m_place) return;
  m_place = place;
  sync(false);
}

void WelcomeView::loginToggled(bool on) {
  Store& store = m_bridge.store();
  // Holds the failure message, or nothing on success, until the next toggle; because it is a
  // member, it survives page changes too.
  m_loginError = store.setLaunchAtLogin(on);
  // The switch shows the login item's real state, which a failure left as it was.
  sync(false);
}

void WelcomeView::sync(bool) {
  const Store& store = m_bridge.store();
  if (m_parts.rightNow)
    m_parts.rightNow->setText(toQString(
        rightNowLine(store.lastScan().has_value(), store.orphanCount(), store.orphanMemory())));
  if (m_parts.idle) {
    m_parts.idle->setText(toQString(idleSwitchLabel(store.idleLimitMinutes())));
    m_parts.idle->setChecked(store.endsIdleSessions());
  }
  if (m_parts.login) m_parts.login->setChecked(store.launchesAtLogin());
  if (m_parts.loginError) {
    m_parts.loginError->setText(toQString(m_loginError.value_or("")));
    m_parts.loginError->setVisible(m_loginError.has_value());
  }
  // Recomputed on every sync, so the first page follows a change of tray place and the last page
  // follows the interval.
  const PageWords words = welcomePageWords(m_page, store.interval(), m_place);
  if (m_parts.title) m_parts.title->setText(toQString(words.title));
  if (m_parts.text) m_parts.text->setText(toQString(words.text));
}

void WelcomeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::page());
  const QSizeF size = QSizeF(this->size());
  for (const Glow& glow : glows()) {
    const QPointF centre(glow.centre.x() * size.width(), glow.centre.y() * size.height());
    QRadialGradient gradient(centre, glow.radius);
    QColor clear = glow.color;
    // Each gradient fades from its colour at the centre to the same colour fully transparent at
    // the radius, so the pools have no edges.
    clear.setAlpha(0);
    gradient.setColorAt(0, glow.color);
    gradient.setColorAt(1, clear);
    painter.fillRect(rect(), gradient);
  }
}

bool WelcomeView::focusNextPrevChild(bool next) {
  // Tab follows reading order across the slide and the controls, not the order the widgets were
  // created.
  return focusNextInReadingOrder(*this, next);
}

void WelcomeView::mousePressEvent(QMouseEvent* event) {
  // The window moves when its background is dragged.
  if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
  QWidget::mousePressEvent(event);
}
