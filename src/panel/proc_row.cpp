/*
 * A process row: a painted line (LineView) above a details block that is built on the first
 * unfold. The row keeps the process, its derived ProcLine and its view flags. sync re-reads the
 * protected and killing state from the store, rebuilds the line, and calls showState to show the
 * kill mark or spinner and refresh the details. LineView paints from the row's ProcLine, caches
 * its geometry per width, turns the chevron, and sends clicks and keys to toggleExpanded.
 */
#include "panel/proc_row.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <numbers>
#include <optional>
#include <utility>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/animation.h"
#include "controls/card.h"
#include "controls/focus_ring.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/shown_text.h"
#include "controls/spinner.h"
#include "controls/symbol_button.h"
#include "controls/symbols.h"
#include "panel/proc_details.h"
#include "panel/proc_line_geometry.h"
#include "panel/transitions.h"

namespace {

constexpr double kHighlight = 0.05;
constexpr double kPortsFill = 0.16;
constexpr double kDimmed = 0.4;
constexpr double kTurnSeconds = 0.15;

// Draws one line of text, left-aligned and vertically centred. With an elide mode the text is
// shortened to the box width; without one it may spill past the box, since clipping is off.
void drawText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& ink, const QString& text,
              Qt::TextElideMode elide = Qt::ElideNone) {
  painter.setFont(font);
  painter.setPen(ink);
  const QString line = asOneLine(text);
  const QString shown = elide == Qt::ElideNone ? line : QFontMetricsF(font).elidedText(line, elide, box.width());
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

}  // namespace

// The line itself: painted from the row's values; a click anywhere but on the kill mark unfolds, and
// so do Space and Return while it has the focus.
class ProcRow::LineView : public QWidget {
 public:
  explicit LineView(ProcRow& row)
      : QWidget(&row), m_row(row), m_turn(this, 0, [this](double t) { m_turnValue = t; update(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(procLineHeight());
    setFocusPolicy(Qt::TabFocus);
    // Inside the line: the row spans its card, and a ring around it would lie over the card's edge.
    new FocusRing(*this, [this] { return continuousRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6); });
  }

  void turn(bool expanded) { m_turn.easeTo(expanded ? 1 : 0, kTurnSeconds, kEaseOut); }

  // The row shows another line: its parts go elsewhere.
  void lineChanged() {
    // Dropping the cache makes the next paint measure again, because the width key alone would not
    // notice a new line.
    m_geometry.reset();
    layoutMarks();
    update();
  }

  void layoutMarks() {
    // Only the end box is needed here, so no text is measured.
    const QRectF end = procLineEnd(m_row.m_line.end, width());
    const auto place = [](QWidget* widget, const QRectF& box) {
      // Each mark is centred on the end box, whatever its own size.
      widget->move(static_cast<int>(std::round(box.center().x() - widget->width() / 2.0)),
                   static_cast<int>(std::round(box.center().y() - widget->height() / 2.0)));
    };
    place(m_row.m_killMark, end);
    place(m_row.m_spinner, end);
  }

  QSize sizeHint() const override {
    return {320, minimumHeight()};
  }

 protected:
  // The end box moves with the right edge, so the marks follow every resize.
  void resizeEvent(QResizeEvent*) override { layoutMarks(); }

  void paintEvent(QPaintEvent*) override {
    const ProcLine& line = m_row.m_line;
    const ProcLineGeometry& g = geometry();
    const Theme& t = themeFor(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.translate(g.chevron.center());
    painter.rotate(90 * m_turnValue);
    drawSymbol(painter, QPointF(0, 0), {"chevron.right", kChevronPoints, Weight::Bold}, t.tertiary);
    painter.restore();
    drawText(painter, g.age, procAgeFont(), t.secondary, toQString(line.age));
    if (line.ports) {
      painter.fillPath(capsule(g.ports), withOpacity(t.blue, kPortsFill));
      painter.setFont(procPortsFont());
      painter.setPen(t.blue);
      painter.drawText(g.ports, Qt::AlignCenter | Qt::TextSingleLine, toQString(*line.ports));
    }
    // Only the command is dimmed while a kill is under way; opacity is restored before the memory
    // is drawn.
    painter.setOpacity(line.dimmed ? kDimmed : 1);
    drawText(painter, g.command, procCommandFont(), t.primary, toQString(line.command), Qt::ElideRight);
    painter.setOpacity(1);
    drawText(painter, g.memory, procMemoryFont(line.heavy), line.heavy ? t.orange : t.secondary,
             toQString(line.memory));
    // The kill mark and spinner are separate widgets; only the lock is painted here.
    if (line.end == EndMark::lock) drawSymbol(painter, g.end.center(), {"lock.fill", kLockPoints}, t.secondary);
  }

  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const ProcLineGeometry& g = geometry();
    QString text;
    if (g.memory.contains(help->pos())) text = toQString(kMemoryHelp);
    // Checked after the memory, so over the lock the protected text is shown.
    if (m_row.m_line.end == EndMark::lock && g.end.contains(help->pos())) text = toQString(kProtectedHelp);
    if (text.isEmpty()) {
      QToolTip::hideText();
      // The event is marked ignored but true is returned, so QWidget's own tooltip handling never
      // runs.
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), plainToolTip(text), this);
    }
    return true;
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool acts = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Any modifier other than the keypad one passes the key on, so combinations with Space or
    // Return still reach the parent.
    if (!acts || (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) return QWidget::keyPressEvent(event);
    // Holding the key down produces repeats; only the first press toggles.
    if (!event->isAutoRepeat()) m_row.toggleExpanded();
  }

  void mousePressEvent(QMouseEvent* event) override { m_pressed = event->button() == Qt::LeftButton; }

  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click needs a left press on the line and a left release still inside it, so dragging out
    // cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) m_row.toggleExpanded();
  }

 private:
  // Measuring the line's texts is most of the work of drawing it: done again only when the line
  // or the width changes.
  const ProcLineGeometry& geometry() {
    // Width is the cache key; a new line clears the cache through lineChanged.
    if (!m_geometry || m_geometry->first != width())
      m_geometry.emplace(width(), procLineGeometry(m_row.m_line, width()));
    return m_geometry->second;
  }

  ProcRow& m_row;
  std::optional<std::pair<int, ProcLineGeometry>> m_geometry;  // for a width
  ValueAnimator m_turn;
  double m_turnValue = 0;
  bool m_pressed = false;
};

ProcRow::ProcRow(StoreBridge& bridge, const Proc& proc, QWidget* parent)
    : QWidget(parent), m_bridge(bridge), m_proc(proc) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_lineView = new LineView(*this);
  column->addWidget(m_lineView);

  // Parented to the line view so layoutMarks positions it; it stays hidden until showState shows
  // it.
  m_killMark = new SymbolButton({"xmark.circle.fill", kKillMarkPoints}, Hue::Red, 0, m_lineView);
  setPlainToolTip(*m_killMark, toQString(kKillProcessHelp));
  m_killMark->hide();
  // Both widgets are filtered so focus moving onto either one reaches eventFilter.
  m_lineView->installEventFilter(this);
  m_killMark->installEventFilter(this);
  // Kills only this process; the spinner appears once sync runs and the store lists the pid as
  // killing.
  connect(m_killMark, &QAbstractButton::clicked, this, [this] { m_bridge.store().kill(std::vector<Proc>{m_proc}); });
  m_spinner = new Spinner(m_lineView);
  m_spinner->hide();
  sync();
}

QWidget* ProcRow::lineView() const {
  return m_lineView;
}

void ProcRow::setProc(const Proc& proc) {
  // An equal process still re-reads the store's flags, which may have changed.
  if (proc == m_proc) return sync();
  m_proc = proc;
  sync();
}

void ProcRow::sync() {
  const Store& store = m_bridge.store();
  const bool isProtected = store.isProtected(m_proc);
  const bool killing = store.killing().count(m_proc.pid) > 0;
  ProcLine line = procLine(m_proc, isProtected, killing);
  // Computed before the fields are updated, so it compares against the old values.
  const bool changed = line != m_line || isProtected != m_protected || killing != m_killing;
  m_protected = isProtected;
  m_killing = killing;
  if (line != m_line) {
    m_line = std::move(line);
    // Only a new line throws away the cached geometry.
    m_lineView->lineChanged();
  }
  // With details open, every sync refreshes them, so the detail values follow the process even
  // when the line is unchanged.
  if (changed || m_details) showState();
}

void ProcRow::showState() {
  // A hover-only button is hidden, not transparent: a transparent one would still take clicks.
  m_killMark->setVisible(m_line.end == EndMark::killButton && (m_hovering || m_focused));
  // The spinner shows for the whole kill, whether or not the row is hovered.
  m_spinner->setVisible(m_line.end == EndMark::spinner);
  if (m_details) showDetails();
}

void ProcRow::showDetails() {
  // Home is passed so that folders can be shown with a tilde.
  m_details->present(procDetails(m_proc, m_bridge.store().home()), protectLook(m_proc, m_protected), m_killing);
}

void ProcRow::toggleExpanded() {
  m_expanded = !m_expanded;
  // Built once on the first unfold and kept when folded, so its lines survive folding and
  // unfolding.
  if (m_expanded && !m_details) {
    m_details = new ProcDetails(this);
    connect(m_details->protectButton(), &QAbstractButton::clicked, this, [this] {
      Store& store = m_bridge.store();
      // Decides from the store's state at the moment of the click rather than from m_protected.
      if (store.isProtected(m_proc)) store.unprotect(m_proc);
      else store.protect(m_proc);
    });
    connect(m_details->killButton(), &QAbstractButton::clicked, this,
            [this] { m_bridge.store().kill(std::vector<Proc>{m_proc}); });
    static_cast<QVBoxLayout*>(layout())->addWidget(m_details);
    showDetails();
  }
  // The block opens and closes with the chevron's turn.
  unfold(m_details, m_expanded, isVisible(), kTurnSeconds);
  m_lineView->turn(m_expanded);
  update();
}

void ProcRow::setHovering(bool hovering) {
  // A repeated hover state is ignored, so repeated enter or leave events do no work.
  if (hovering == m_hovering) return;
  m_hovering = hovering;
  showState();
  update();
}

// The kill mark shows while the keyboard is on the line or on the mark itself, as it does under the
// pointer, so Tab reaches it from the line.
bool ProcRow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // Decides by the widget that holds the focus, not by which of the two widgets got the event.
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == m_lineView || focus == m_killMark);
    if (focused != m_focused) {
      m_focused = focused;
      showState();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ProcRow::enterEvent(QEnterEvent*) {
  setHovering(true);
}

void ProcRow::leaveEvent(QEvent*) {
  setHovering(false);
}

void ProcRow::paintEvent(QPaintEvent*) {
  // A plain row paints nothing; the tint marks hover or the unfolded state.
  if (!m_hovering && !m_expanded) return;
  QPainter painter(this);
  clipToCard(painter, *this);
  painter.fillRect(rect(), withOpacity(themeFor(*this).primary, kHighlight));
}
