/*
 * Builds the Settings tab as three titled cards in a scrolling page and shows the store's values
 * in them. Each sync reads the interval, the login setting and the protected patterns from the
 * store; the only state kept here is the last login error and the reconciled pattern rows. Each
 * write to the store comes from a user action (activated, clicked, Return, "Add" or a row's minus
 * button) and goes through the rules in settings_rules, so showing the tab or a store change never
 * writes anything back.
 */
#include "panel/settings_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <functional>
#include <map>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/card.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/scroll_column.h"
#include "controls/shown_text.h"
#include "controls/symbol_button.h"
#include "controls/symbol_view.h"
#include "controls/text_field.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/settings_rules.h"

namespace {

constexpr int kInset = 12;
constexpr int kSectionSpacing = 14;
constexpr int kPickerWidth = 90;
const char* const kNote = "A process whose command contains one of these is skipped by Kill all and Kill session.";

// A titled group: its title set in a little, then a card holding `content`.
QWidget* section(const QString& title, QWidget* content) {
  auto* box = new CardFrame;
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(10, 10, 10, 10);
  inside->setSpacing(8);
  inside->addWidget(content);

  auto* group = new QWidget;
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new TextView(title, systemFont(10, Weight::Semibold), Hue::Secondary);
  auto* indent = new QHBoxLayout;
  indent->setContentsMargins(4, 0, 0, 0);
  indent->addWidget(heading);
  indent->addStretch(1);
  layout->addLayout(indent);
  layout->addWidget(box);
  return group;
}

QVBoxLayout* stack(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// One protected pattern with its lock and the button that stops protecting it.
QWidget* patternRow(const QString& pattern, QObject* context, std::function<void()> remove) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new SymbolView(SymbolSpec{"lock.fill", 10}, Hue::Secondary));
  layout->addWidget(new TextView(pattern, systemFont(11.5, Weight::Regular, Design::Monospaced), Hue::Primary));
  layout->addStretch(1);
  auto* button = new SymbolButton(SymbolSpec{"minus.circle.fill", 12}, Hue::Secondary);
  setPlainToolTip(*button, QStringLiteral("Stop protecting"));
  // The row's remove call is tied to context, so the connection ends when the view is destroyed.
  QObject::connect(button, &QAbstractButton::clicked, context, std::move(remove));
  layout->addWidget(button);
  return row;
}

}  // namespace

SettingsView::SettingsView(StoreBridge& bridge, QWidget* parent) : QWidget(parent), m_bridge(bridge) {
  ScrollColumn* content = scrollingPage(*this, kInset, kInset, kSectionSpacing);
  content->append(refreshSection());
  content->append(startupSection());
  content->append(protectedSection());
  // The first sync runs before the connection, filling every control before any store change can
  // arrive.
  sync(false);
  connect(&m_bridge, &StoreBridge::changed, this, &SettingsView::sync);
}

QWidget* SettingsView::refreshSection() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TextView(QStringLiteral("Check for processes every"), systemFont(12), Hue::Primary));
  layout->addStretch(1);
  m_interval = new QComboBox;
  // Items are added in kIntervalChoices order, so a combo index is also a choice index.
  for (const IntervalChoice& choice : kIntervalChoices) m_interval->addItem(toQString(choice.label));
  m_interval->setFixedWidth(kPickerWidth);
  m_interval->setFont(systemFont(12));
  // Activated comes only from the user: showing the tab or a store change writes nothing.
  connect(m_interval, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < kIntervalChoices.size())
      m_bridge.store().setInterval(kIntervalChoices[static_cast<std::size_t>(index)].seconds);
  });
  layout->addWidget(m_interval);
  return section(QStringLiteral("REFRESH"), row);
}

QWidget* SettingsView::startupSection() {
  auto* box = new QWidget;
  QVBoxLayout* layout = stack(box, 8);
  m_login = new ToggleSwitch(QStringLiteral("Launch at login"), systemFont(12));
  connect(m_login, &QAbstractButton::clicked, this, &SettingsView::loginToggled);
  m_loginError = new TextView(QString(), systemFont(10.5), Hue::Red, TextView::Fit::wrap);
  layout->addWidget(m_login, 0, Qt::AlignLeft);
  layout->addWidget(m_loginError);
  return section(QStringLiteral("STARTUP"), box);
}

QWidget* SettingsView::protectedSection() {
  auto* box = new QWidget;
  QVBoxLayout* layout = stack(box, 8);
  layout->addWidget(new TextView(toQString(kNote), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap));

  m_rowsBox = new QWidget;
  m_rows = stack(m_rowsBox, 8);
  layout->addWidget(m_rowsBox);

  auto* entry = new QHBoxLayout;
  entry->setSpacing(8);
  m_field = new TextField;
  m_field->setPlaceholderText(QStringLiteral("e.g. docker"));
  m_field->setFont(systemFont(11.5, Weight::Regular, Design::Monospaced));
  m_add = new PillButton(QStringLiteral("Add"), PillButtonStyle{Hue::Secondary, false});
  // Add stays disabled until the field holds text that survives trimming.
  m_add->setEnabled(false);
  connect(m_field, &QLineEdit::returnPressed, this, &SettingsView::addPattern);
  connect(m_field, &QLineEdit::textChanged, this,
          [this](const QString& typed) { m_add->setEnabled(!trimmedPattern(typed).isEmpty()); });
  connect(m_add, &QAbstractButton::clicked, this, &SettingsView::addPattern);
  entry->addWidget(m_field, 1);
  entry->addWidget(m_add);
  layout->addLayout(entry);
  return section(QStringLiteral("PROTECTED"), box);
}

void SettingsView::addPattern() {
  // The free ::addPattern works out the result; this member only applies it.
  const PatternAdd add = ::addPattern(m_bridge.store().protectedPatterns(), m_field->text());
  if (add.patterns) m_bridge.store().setProtectedPatterns(*add.patterns);
  // A duplicate only empties the field, and a blank entry does neither.
  if (add.clearsField) m_field->clear();
}

void SettingsView::removePattern(const std::string& pattern) {
  m_bridge.store().setProtectedPatterns(withoutPattern(m_bridge.store().protectedPatterns(), pattern));
}

void SettingsView::loginToggled(bool on) {
  // The returned error, if any, is kept so sync can show it under the switch; an empty value hides
  // the line.
  m_loginErrorText = m_bridge.store().setLaunchAtLogin(on);
  // A failure changes nothing in the store, so nothing else would redraw the switch.
  sync(false);
}

void SettingsView::sync(bool) {
  const Store& store = m_bridge.store();
  const std::optional<std::size_t> choice = intervalChoice(store.interval());
  // An interval none of the choices offers, e.g. 45 seconds, leaves the picker with no item
  // selected (index -1).
  m_interval->setCurrentIndex(choice ? static_cast<int>(*choice) : -1);
  m_login->setChecked(store.launchesAtLogin());
  m_loginError->setText(toQString(m_loginErrorText.value_or("")));
  m_loginError->setVisible(m_loginErrorText.has_value());
  syncPatterns();
}

void SettingsView::syncPatterns() {
  // Rows are kept by pattern and occurrence, so a change keeps the rows it does not touch.
  std::vector<std::pair<std::string, int>> entries;
  std::map<std::string, int> seen;
  // seen[pattern]++ numbers repeats in order: ["a", "b", "a"] gives (a,0), (b,0), (a,1), so every
  // key is unique.
  for (const std::string& pattern : m_bridge.store().protectedPatterns()) entries.emplace_back(pattern, seen[pattern]++);
  const auto make = [this](const std::pair<std::string, int>& entry) {
    return patternRow(toQString(entry.first), this, [this, pattern = entry.first] { removePattern(pattern); });
  };
  // m_patternRows receives the reconciled rows in the order shown.
  m_patternRows = m_keyedRows.reconcile(*m_rows, 0, entries, std::identity(), make, false);
  // With no patterns, the rows box is hidden so it leaves no empty gap above the field.
  m_rowsBox->setVisible(!m_patternRows.empty());
}
