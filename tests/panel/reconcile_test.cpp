// The reconciler's contract over a plain column: widgets are found again by key and moved, never
// remade; a widget whose key went away keeps its place while it fades and the others are ordered
// around it; a key that comes back meanwhile gets a new widget; once the fade ends only the
// entries' widgets are left, in their order, behind what the column holds before them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <map>
#include <string>
#include <vector>

#include "controls/qt_text.h"
#include "panel/reconcile.h"
#include "support/gui/animation_clock.h"
#include "support/gui/gui_app.h"

namespace {

struct Entry {
  std::string name;
};

struct Step {
  std::vector<std::string> names;  // the entries, in order
  std::string column;              // what the column then shows after its header; "(x)" fades out
};

struct Case {
  const char* what;
  bool animated;
  std::vector<Step> steps;
};

// After the application object exists.
class Column {
 public:
  Column() {
    m_layout->addWidget(new QLabel(QStringLiteral("header")));
    m_host.setAttribute(Qt::WA_DontShowOnScreen);
    m_host.show();
  }

  std::vector<QLabel*> show(const std::vector<std::string>& names, bool animated) {
    std::vector<Entry> entries;
    for (const std::string& name : names) entries.push_back({name});
    return m_widgets.reconcile(
        *m_layout, 1, entries, [](const Entry& entry) { return entry.name; },
        [this](const Entry& entry) { return new QLabel(toQString(entry.name), &m_host); }, animated);
  }

  // The header first, then each widget's name, in brackets while it fades out.
  std::string describe() const {
    std::string text;
    for (int i = 0; i < m_layout->count(); ++i) {
      const auto* label = static_cast<const QLabel*>(m_layout->itemAt(i)->widget());
      const std::string name = label->text().toStdString();
      if (i == 0) {
        EXPECT_EQ(name, "header") << "the column's own widgets stay in front";
        continue;
      }
      text += (text.empty() ? "" : " ") + (m_widgets.leaving(label) ? "(" + name + ")" : name);
    }
    return text;
  }

  void endFades() {
    holdAnimationsAt(m_host, 10'000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  QWidget m_host;
  QVBoxLayout* m_layout = new QVBoxLayout(&m_host);
  KeyedWidgets<std::string, QLabel> m_widgets;
};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

TEST(KeyedWidgets, ReordersKeepEachWidgetAndFadingOnesKeepTheirPlace) {
  const Case cases[] = {
      {"a kept widget moves, a new one comes in",
       true,
       {{{"a", "b", "c"}, "a b c"}, {{"c", "a", "d", "b"}, "c a d b"}}},
      {"the others move around a fading one",
       true,
       {{{"a", "b", "c", "d"}, "a b c d"}, {{"d", "a", "c"}, "d a (b) c"}}},
      {"a reorder while one fades",
       true,
       {{{"a", "b", "c"}, "a b c"}, {{"a", "c"}, "a (b) c"}, {{"c", "a"}, "c a (b)"}, {{"a"}, "(c) a (b)"}}},
      {"a key back while its old widget fades gets a new one",
       true,
       {{{"a", "b"}, "a b"}, {{"a"}, "a (b)"}, {{"b", "a"}, "b a (b)"}}},
      {"unanimated, a gone widget goes at once", false, {{{"a", "b", "c"}, "a b c"}, {{"c", "a"}, "c a"}}},
      {"everything goes", true, {{{"a", "b"}, "a b"}, {{}, "(a) (b)"}}},
  };
  ensureGuiApp();
  AnimationOn on;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Column column;
    std::map<std::string, QLabel*> shown;  // each name's widget at the step before
    for (const Step& step : c.steps) {
      const std::vector<QLabel*> widgets = column.show(step.names, c.animated);
      ASSERT_EQ(widgets.size(), step.names.size());
      std::map<std::string, QLabel*> now;
      for (std::size_t i = 0; i < widgets.size(); ++i) {
        const std::string& name = step.names[i];
        EXPECT_EQ(widgets[i]->text().toStdString(), name);
        if (const auto before = shown.find(name); before != shown.end()) {
          EXPECT_EQ(widgets[i], before->second) << name << " was made again";
        }
        now[name] = widgets[i];
      }
      shown = now;
      EXPECT_EQ(column.describe(), step.column);
    }
    column.endFades();
    EXPECT_EQ(column.describe(), joined(c.steps.back().names));
  }
}

}  // namespace
