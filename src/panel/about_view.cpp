/*
 * Builds the About tab as one scrolling column of cards and keeps its changing parts in step with
 * the store and the updater. Each card builder also stores the widgets sync later touches; the
 * constructor then calls sync once without animation and again on each StoreBridge::changed.
 * Buttons act through the bridge's updater and its framework, and the automatic-check switch asks
 * the updater to announce a change so sync reads the setting back.
 */
#include "panel/about_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/card.h"
#include "controls/doll_view.h"
#include "controls/fonts.h"
#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/scroll_column.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/link_row.h"
#include "panel/transitions.h"

namespace {

constexpr int kInset = 12;
constexpr int kSectionSpacing = 14;
constexpr int kDollSide = 92;

const char* const kCreditLine = "Made by the tavlin author and the tavlin makers";
const char* const kHowItWorks =
    "tavlin finds everything Claude Code started by looking for CLAUDECODE=1 in each process's "
    "environment. Where Linux hides the environment, it goes by the file the process still writes its "
    "output to, by what the process started, and by the command it was seen starting with. A process "
    "counts as leftover once the Claude Code process that started it is gone. Nothing leaves your "
    "computer.";
const char* const kLicence = "Free software: the licence comes with the source code.";

// Wraps a content layout in a padded card frame, returned for the page column to hold.
QWidget* card(QLayout* content) {
  auto* frame = new CardFrame;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(11, 11, 11, 11);
  layout->setSpacing(9);
  layout->addLayout(content);
  return frame;
}

// A bare vertical layout with no margins, for stacking rows inside a card.
QVBoxLayout* rows(int spacing) {
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A title on the left and a button on the right of one line.
QWidget* titleAndButton(TextView* title, QWidget* button) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  // The stretch pushes the button to the right edge however wide the row is.
  layout->addStretch(1);
  layout->addWidget(button);
  return row;
}

TextView* heading(const QString& text) {
  return new TextView(text, systemFont(12, Weight::Medium), Hue::Primary);
}

}  // namespace

// An empty application version shows as "dev".
QString aboutVersion(const QString& applicationVersion) {
  return applicationVersion.isEmpty() ? QStringLiteral("dev") : applicationVersion;
}

AboutView::AboutView(StoreBridge& bridge, std::function<void()> showTour, AboutAddresses addresses, QWidget* parent)
    : QWidget(parent), m_bridge(bridge), m_showTour(std::move(showTour)), m_addresses(std::move(addresses)) {
  ScrollColumn* content = scrollingPage(*this, kInset, kInset, kSectionSpacing);
  content->append(hero(), Qt::AlignHCenter);
  content->append(updatesCard());
  content->append(creditsCard());
  content->append(howItWorksCard());
  content->append(new TextView(toQString(kLicence), systemFont(10.5), Hue::Tertiary), Qt::AlignHCenter);
  // Runs once before connecting, so the page is right before any change arrives, and unanimated,
  // so the doll does not move on first show.
  sync(false);
  // The signal's argument chooses whether the doll eases to its new openness.
  connect(&m_bridge, &StoreBridge::changed, this, &AboutView::sync);
}

QWidget* AboutView::hero() {
  auto* hero = new QWidget;
  auto* layout = new QVBoxLayout(hero);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->setSpacing(4);
  m_doll = new DollView(kDollSide);
  layout->addWidget(m_doll, 0, Qt::AlignHCenter);
  layout->addWidget(new TextView(QStringLiteral("tavlin"), systemFont(20, Weight::Bold), Hue::Primary), 0,
                    Qt::AlignHCenter);
  layout->addWidget(new TextView(QStringLiteral("Version ") + aboutVersion(QCoreApplication::applicationVersion()),
                                 systemFont(11), Hue::Secondary),
                    0, Qt::AlignHCenter);
  layout->addSpacing(2);
  layout->addWidget(new TextView(QStringLiteral("Kill what Claude Code left behind."), systemFont(12), Hue::Secondary),
                    0, Qt::AlignHCenter);
  return hero;
}

QWidget* AboutView::updatesCard() {
  // Starts empty; sync fills in the version once an update is available.
  m_readyTitle = heading(QString());
  m_install = new PillButton(QStringLiteral("Install and restart"), PillButtonStyle{Hue::Green, false});
  connect(m_install, &QAbstractButton::clicked, this, [this] { m_bridge.updater().restart(); });
  // The ready row and the updates row take turns: sync shows exactly one of them, depending on
  // whether a version is available.
  m_ready = titleAndButton(m_readyTitle, m_install);

  m_check = new PillButton(QStringLiteral("Check for Updates\u2026"), PillButtonStyle{Hue::Secondary, false});
  connect(m_check, &QAbstractButton::clicked, this, [this] {
    // Without an update framework the click does nothing; sync also disables the button whenever
    // the updater cannot check.
    if (UpdateFramework* framework = m_bridge.updater().controller()) framework->checkForUpdates();
  });
  m_updates = titleAndButton(heading(QStringLiteral("Updates")), m_check);

  m_automatic = new ToggleSwitch(QStringLiteral("Check automatically"), systemFont(12));
  connect(m_automatic, &QAbstractButton::clicked, this, [this](bool on) {
    Updater& updater = m_bridge.updater();
    // Without a framework nothing is stored, but the announcement still lets sync set the switch
    // from the framework, which then means off and disabled.
    if (UpdateFramework* framework = updater.controller()) framework->setAutomaticallyChecks(on);
    // The setting is the framework's, not a published value: tell the views to read it again.
    updater.announceChange();
  });
  QVBoxLayout* layout = rows(9);
  layout->addWidget(m_ready);
  layout->addWidget(m_updates);
  layout->addWidget(m_automatic, 0, Qt::AlignLeft);
  return card(layout);
}

QWidget* AboutView::creditsCard() {
  QVBoxLayout* layout = rows(9);
  layout->addWidget(heading(toQString(kCreditLine)));
  QVBoxLayout* links = rows(7);
  // Only links with a usable web address appear; with none set, the card holds just the credit
  // line.
  for (const AboutLink& link : aboutLinks(m_addresses))
    links->addWidget(new LinkRow(toQString(link.title), QUrl(toQString(link.address))), 0, Qt::AlignLeft);
  layout->addLayout(links);
  return card(layout);
}

QWidget* AboutView::howItWorksCard() {
  auto* tour = new PillButton(QStringLiteral("Show the tour"), PillButtonStyle{Hue::Secondary, false});
  connect(tour, &QAbstractButton::clicked, this, [this] { m_showTour(); });
  auto* explanation = new TextView(toQString(kHowItWorks), systemFont(10.5), Hue::Secondary, TextView::Fit::wrap);
  QVBoxLayout* layout = rows(9);
  layout->addWidget(titleAndButton(heading(QStringLiteral("How it works")), tour));
  layout->addWidget(explanation);
  return card(layout);
}

void AboutView::sync(bool animated) {
  const Store& store = m_bridge.store();
  const Updater& updater = m_bridge.updater();
  // The doll is open while any leftover exists and closed when none do.
  const double openness = store.orphanCount() > 0 ? 1 : 0;
  if (animated) {
    m_doll->easeTo(openness, kListAnimationSeconds);
  } else if (openness != m_doll->openness()) {
    m_doll->setOpenness(openness);
  }
  const std::optional<std::string>& version = updater.availableVersion();
  m_ready->setVisible(version.has_value());
  m_updates->setVisible(!version.has_value());
  if (version) m_readyTitle->setText(toQString("Version " + *version + " is ready"));
  m_check->setEnabled(updater.canCheck());
  const UpdateFramework* framework = updater.controller();
  m_automatic->setEnabled(framework != nullptr);
  // With no framework the switch shows off as well as being disabled.
  m_automatic->setChecked(framework && framework->automaticallyChecks());
}
