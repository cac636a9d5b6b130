#include "controls/shown_text.h"

#include <QTextDocument>
#include <QWidget>

namespace {

bool isDirectionControl(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString mark(char16_t c) {
  return QStringLiteral("<U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0') + u'>';
}

}  // namespace

QString withVisibleControls(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    if (isDirectionControl(c.unicode())) shown += mark(c.unicode());
    else shown += c;
  }
  return shown;
}

QString asOneLine(const QString& text) {
  QString shown = withVisibleControls(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (QChar& c : shown)
    if (isLineBreak(c.unicode())) c = u' ';
  return shown;
}

QString plainToolTip(const QString& text) {
  const QString visible = withVisibleControls(text);
  // Qt reads a tooltip as markup whenever it looks like markup; only then does it need escaping,
  // inside a paragraph that keeps its spaces and lines as they are.
  if (!Qt::mightBeRichText(visible)) return visible;
  return QStringLiteral("<p style=\"white-space:pre\">") + visible.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget& widget, const QString& text) {
  widget.setToolTip(plainToolTip(text));
}
