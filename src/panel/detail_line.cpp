#include "panel/detail_line.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/shown_text.h"
#include "controls/symbol_button.h"
#include "controls/text_view.h"

namespace {

constexpr double kPoints = 10.5;
constexpr int kLabelWidth = 54;
constexpr int kCopyWidth = 14;
constexpr int kMaxLines = 5;

// The text as it shows in width: unchanged when it takes at most maxLines lines, else its first
// lines as they wrap and a last one cut short with an ellipsis, so a long command never just stops.
QString clampedToLines(const QString& text, const QFont& font, int width, int maxLines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<std::pair<int, int>> lines;  // start and length
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid() && static_cast<int>(lines.size()) <= maxLines;
       line = layout.createLine()) {
    line.setLineWidth(width);
    lines.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  if (static_cast<int>(lines.size()) <= maxLines) return text;
  QStringList shown;
  for (int i = 0; i + 1 < maxLines; ++i) shown << text.mid(lines[i].first, lines[i].second).trimmed();
  QString rest = text.mid(lines[maxLines - 1].first).simplified();
  shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
  return shown.join(QLatin1Char('\n'));
}

}  // namespace

DetailLine::DetailLine(const std::string& label, const std::string& value, const std::string& copyValue,
                       QWidget* parent)
    : QWidget(parent), m_fullValue(toQString(value)), m_copyValue(copyValue) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  m_label = new TextView(toQString(label), systemFont(kPoints), Hue::Secondary);
  // Wide enough for the longest label in the desktop's font, which may run wider than 54 points.
  const QFontMetricsF metrics(m_label->textFont());
  m_label->setFixedWidth(std::max(kLabelWidth, static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("Command"))))));
  row->addWidget(m_label, 0, Qt::AlignTop);

  m_value = new QLabel(toQString(value));
  const QFont font = systemFont(kPoints, Weight::Regular, Design::Monospaced);
  m_value->setFont(font);
  m_value->setWordWrap(true);
  m_value->setTextFormat(Qt::PlainText);
  m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_value->setMaximumHeight(QFontMetrics(font).lineSpacing() * kMaxLines);
  // Long paths wrap inside the width left over, never widening the row.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  m_value->setSizePolicy(policy);
  row->addWidget(m_value, 1, Qt::AlignTop);
  m_value->installEventFilter(this);

  m_copy = new SymbolButton({"doc.on.doc", 10}, Hue::Secondary, kCopyWidth);
  setPlainToolTip(*m_copy, QStringLiteral("Copy"));
  row->addWidget(m_copy, 0, Qt::AlignTop);
  connect(m_copy, &QAbstractButton::clicked, this, [this] { copy(); });
}

void DetailLine::setValue(const std::string& value, const std::string& copyValue) {
  const QString text = toQString(value);
  if (text != m_fullValue) {
    m_fullValue = text;
    showValue();
  }
  m_copyValue = copyValue;
}

std::string DetailLine::label() const {
  return m_label->text().toStdString();
}

std::string DetailLine::value() const {
  return m_fullValue.toStdString();
}

void DetailLine::showValue() {
  const int width = m_value->contentsRect().width();
  const QString visible = withVisibleControls(m_fullValue);
  const QString shown = width > 0 ? clampedToLines(visible, m_value->font(), width, kMaxLines) : visible;
  if (shown != m_value->text()) m_value->setText(shown);  // an unchanged text keeps a selection the user made
}

bool DetailLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_value && event->type() == QEvent::Resize) showValue();
  return QWidget::eventFilter(watched, event);
}

void DetailLine::copy() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(toQString(m_copyValue));
  showCopied(true);
  // Each copy schedules its own reset; the line is its context, so a reset after the line is gone
  // does nothing.
  QTimer::singleShot(kCopiedMs, this, [this] { showCopied(false); });
}

void DetailLine::showCopied(bool copied) {
  m_copied = copied;
  m_copy->setSymbol(copied ? "checkmark" : "doc.on.doc");
  m_copy->setInk(copied ? Hue::Green : Hue::Secondary);
}
