/*
 * Builds one tour slide per page. The words come from welcomePageWords, the picture from
 * picture(), and each widget that must follow the store is recorded in LiveParts. Sample rows are
 * fixed text, while the right-now line and the switches read the store when built. The parts are
 * QPointers, so those of a slide that has been destroyed read as null.
 */
#include "tour/welcome_pages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "controls/doll_view.h"
#include "controls/dot.h"
#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "tour/disk_picture.h"
#include "tour/leftover_picture.h"
#include "tour/menu_bar_picture.h"
#include "tour/palette.h"
#include "tour/sessions_picture.h"
#include "tour/slide.h"
#include "tour/welcome_texts.h"

namespace {

// Separator, spaces included, between the pieces of a disk row's second field.
const QString kDot = QStringLiteral("  \u00b7  ");

std::vector<LeftoverPicture::Row> leftoverSamples() {
  // Each row fills LeftoverPicture::Row field by field; the third row has no second field
  // (nullopt).
  return {{QStringLiteral("2d"), QStringLiteral("3000"), QStringLiteral("next dev"), QStringLiteral("812 MB")},
          {QStringLiteral("2d"), QStringLiteral("5173"), QStringLiteral("vite"), QStringLiteral("240 MB")},
          {QStringLiteral("1d"), std::nullopt, QStringLiteral("Google Chrome for Testing"), QStringLiteral("356 MB")}};
}

std::vector<DiskPicture::Row> diskSamples() {
  return {
      {QStringLiteral("agent-a7c65a56"),
       QStringLiteral("Worktree") + kDot + QStringLiteral("shop") + kDot + QStringLiteral("untouched for 4d"),
       QStringLiteral("537 MB"), QStringLiteral("Remove")},
      {QStringLiteral("Scratch files"), QStringLiteral("12 closed sessions"), QStringLiteral("2.1 GB"),
       QStringLiteral("Delete")},
      {QStringLiteral("Gradle caches"), QStringLiteral("Cache"), QStringLiteral("8.8 GB"), QStringLiteral("Clear")}};
}

// The picture above a live part, centred, `spacing` apart.
QWidget* stacked(QWidget* picture, QWidget* below, int spacing) {
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(below, 0, Qt::AlignHCenter);
  return stack;
}

// A switch styled for the dark tour page: red tint, white label, and the given starting state.
ToggleSwitch* tourSwitch(const std::string& label, bool on) {
  auto* toggle = new ToggleSwitch(toQString(label), systemFont(12.5));
  toggle->setTint(Palette::red());
  toggle->setLabelColor(QColor(Qt::white));
  toggle->setChecked(on);
  return toggle;
}

QWidget* liveLine(const Store& store, LiveParts& parts) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(7);
  // Kept in parts so the view can rewrite the line after a later scan, using the same rightNowLine
  // call it is built with here.
  parts.rightNow =
      new TextView(toQString(rightNowLine(store.lastScan().has_value(), store.orphanCount(), store.orphanMemory())),
                   systemFont(12.5, Weight::Medium), QColor(Qt::white));
  layout->addWidget(new Dot(Palette::yellow(), 6));
  layout->addWidget(parts.rightNow);
  return row;
}

QWidget* lastPicture(const Store& store, LiveParts& parts) {
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  layout->addWidget(new DollView(120, 0), 0, Qt::AlignHCenter);
  parts.login = tourSwitch(kLoginSwitchLabel, store.launchesAtLogin());
  layout->addWidget(parts.login, 0, Qt::AlignHCenter);
  // Starts empty and hidden; only a failed login change gives it text. It wraps, so a long message
  // takes more lines within the column.
  parts.loginError = new TextView(QString(), systemFont(11), Palette::red(), TextView::Fit::wrap);
  parts.loginError->setAlignment(Qt::AlignHCenter);
  parts.loginError->hide();
  layout->addWidget(parts.loginError);
  return stack;
}

QWidget* picture(int page, const Store& store, LiveParts& parts) {
  switch (page) {
    // Only pages 1, 2 and 4 fill parts beyond title and text. Any number above 3, or below 0,
    // lands on the last page.
    case 0: return new MenuBarPicture;
    case 1: return stacked(new LeftoverPicture(leftoverSamples()), liveLine(store, parts), 10);
    case 2:
      parts.idle = tourSwitch(idleSwitchLabel(store.idleLimitMinutes()), store.endsIdleSessions());
      return stacked(new SessionsPicture, parts.idle, 10);
    case 3: return new DiskPicture(diskSamples());
    default: return lastPicture(store, parts);
  }
}

}  // namespace

Slide* makeWelcomeSlide(int page, const Store& store, TrayPlace place, LiveParts& parts) {
  // Reset first so that parts left from the previous page do not linger on a page that lacks them.
  parts = LiveParts{};
  const PageWords pageWords = welcomePageWords(page, store.interval(), place);
  auto* slide = new Slide(toQString(pageWords.title), toQString(pageWords.text), picture(page, store, parts));
  parts.title = slide->title();
  parts.text = slide->text();
  return slide;
}
