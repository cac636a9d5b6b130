// Text from outside is shown as it stands: markup in a tooltip is read as text, direction
// controls and characters of no width show as marks instead of reordering what is around them or
// hiding, and a line break in a one-line text is a space.
#include "controls/shown_text.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTextDocument>
#include <ostream>

#include "controls/fonts.h"
#include "controls/text_view.h"
#include "controls/widget_picture.h"
#include "support/gui/gui_app.h"
#include "support/gui/shows_whole.h"

// Failures print the text itself.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

// Line breaks of every kind as one: a tooltip shows each as a new line.
QString broken(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// What a tooltip label shows for `tip`: Qt reads it as markup whenever it looks like markup.
QString tooltipReads(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

struct Shown {
  const char16_t* text;
  const char16_t* visible;  // as a tooltip or a wrapped text shows it
  const char16_t* oneLine;  // as a one-line text shows it
};

const Shown kShown[] = {
    {u"~/src/r<font color=red size=7>BIG", u"~/src/r<font color=red size=7>BIG", u"~/src/r<font color=red size=7>BIG"},
    {u"<b>npm</b> run dev && echo &amp;", u"<b>npm</b> run dev && echo &amp;", u"<b>npm</b> run dev && echo &amp;"},
    {u"agent-\u202Eevil", u"agent-<U+202E>evil", u"agent-<U+202E>evil"},
    {u"\u2067a\u2069 \u202Ab\u202C \u202Bc\u202D\u2066\u2068", u"<U+2067>a<U+2069> <U+202A>b<U+202C> <U+202B>c<U+202D><U+2066><U+2068>",
     u"<U+2067>a<U+2069> <U+202A>b<U+202C> <U+202B>c<U+202D><U+2066><U+2068>"},
    {u"x\u200Ey\u200Fz\u061C", u"x<U+200E>y<U+200F>z<U+061C>", u"x<U+200E>y<U+200F>z<U+061C>"},
    {u"Fix the\ncheckout\r\nflow now", u"Fix the\ncheckout\r\nflow now", u"Fix the checkout flow now"},
    // The separators that not every reader breaks at, and characters of no width, show as marks; a
    // joiner inside an emoji sequence is part of what shows.
    {u"flow\u2028now\u2029", u"flow<U+2028>now<U+2029>", u"flow<U+2028>now<U+2029>"},
    {u"agent-\u200Bz agent-\u200Dz \U0001F468\u200D\U0001F469", u"agent-<U+200B>z agent-<U+200D>z \U0001F468\u200D\U0001F469",
     u"agent-<U+200B>z agent-<U+200D>z \U0001F468\u200D\U0001F469"},
    {u"d\u00E9j\u00E0 vu \u05E9\u05DC\u05D5\u05DD", u"d\u00E9j\u00E0 vu \u05E9\u05DC\u05D5\u05DD",
     u"d\u00E9j\u00E0 vu \u05E9\u05DC\u05D5\u05DD"},
};

TEST(ShownText, ControlsShowAsMarksAndOneLineHasNoBreaks) {
  for (const Shown& c : kShown) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(withVisibleControls(text), QString::fromUtf16(c.visible)) << text.toStdString();
    EXPECT_EQ(asOneLine(text), QString::fromUtf16(c.oneLine)) << text.toStdString();
  }
}

TEST(ShownText, ATooltipReadsAsTheTextNeverAsMarkup) {
  ensureGuiApp();
  for (const Shown& c : kShown) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(broken(tooltipReads(plainToolTip(text))), broken(QString::fromUtf16(c.visible)));
  }
  EXPECT_EQ(plainToolTip(QString()), QString());  // no tooltip at all
  QWidget widget;
  setPlainToolTip(widget, QStringLiteral("Runs in the git worktree ~/r<font color=red size=7>BIG"));
  EXPECT_EQ(tooltipReads(widget.toolTip()), QStringLiteral("Runs in the git worktree ~/r<font color=red size=7>BIG"));
}

// A text view draws a text from outside exactly as it draws the text's shown form.
TEST(ShownText, TextViewsDrawTheShownForm) {
  ensureGuiApp();
  for (const TextView::Fit fit : {TextView::Fit::tail, TextView::Fit::middle, TextView::Fit::wrap}) {
    for (const Shown& c : kShown) {
      const QString text = QString::fromUtf16(c.text);
      const QString shown = QString::fromUtf16(fit == TextView::Fit::wrap ? c.visible : c.oneLine);
      TextView outside(text, systemFont(12.5, Weight::Semibold), Hue::Primary, fit);
      TextView expected(shown, systemFont(12.5, Weight::Semibold), Hue::Primary, fit);
      EXPECT_EQ(outside.sizeHint(), expected.sizeHint()) << text.toStdString();
      // Narrower than the text: cut at the same place, with the ellipsis, never inside a glyph.
      for (const int width : {expected.sizeHint().width(), expected.sizeHint().width() * 2 / 3}) {
        const int height = fit == TextView::Fit::wrap ? expected.heightForWidth(width) : expected.sizeHint().height();
        outside.resize(width, height);
        expected.resize(width, height);
        EXPECT_TRUE(renderWidget(outside, 2) == renderWidget(expected, 2)) << text.toStdString() << " " << width;
        EXPECT_EQ(showsWhole(outside), showsWhole(expected));
      }
      EXPECT_EQ(outside.text(), text);  // the text itself is kept whole
    }
  }
}

}  // namespace
