#include "controls/shown_text.h"

#include "common/utf8.h"
#include "controls/qt_text.h"

#include <QTextDocument>
#include <QWidget>

namespace {

// U+2028 and U+2029 are marks by now.
bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85;
}

}  // namespace

// The command line marks them too: one function, so both show the same text the same way.
QString withVisibleControls(const QString& text) {
  return toQString(invisiblesAsMarks(text.toStdString()));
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
