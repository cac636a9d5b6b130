#include "tour/welcome_pages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "controls/doll_view.h"
#include "controls/dot.h"
#include "controls/fonts.h"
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

const QString kDot = QStringLiteral("  \u00b7  ");

std::vector<LeftoverPicture::Row> leftoverSamples() {
  return {{"2d", "3000", "next dev", "812 MB"},
          {"2d", "5173", "vite", "240 MB"},
          {"1d", std::nullopt, "Google Chrome for Testing", "356 MB"}};
}

std::vector<DiskPicture::Row> diskSamples() {
  return {{"agent-a7c65a56", "Worktree" + kDot + "shop" + kDot + "untouched for 4d", "537 MB", "Remove"},
          {"Scratch files", "12 closed sessions", "2.1 GB", "Delete"},
          {"Gradle caches", "Cache", "8.8 GB", "Clear"}};
}

QString words(const std::string& text) {
  return QString::fromStdString(text);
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

ToggleSwitch* tourSwitch(const std::string& label, bool on) {
  auto* toggle = new ToggleSwitch(words(label), systemFont(12.5));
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
  parts.rightNow = new TextView(words(rightNowLine(store.lastScan().has_value(), store.orphanCount(), store.orphanMemory())),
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
  parts.loginError = new TextView(QString(), systemFont(11), Palette::red(), TextView::Fit::wrap);
  parts.loginError->setAlignment(Qt::AlignHCenter);
  parts.loginError->hide();
  layout->addWidget(parts.loginError);
  return stack;
}

QWidget* picture(int page, const Store& store, LiveParts& parts) {
  switch (page) {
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
  parts = LiveParts{};
  const PageWords pageWords = welcomePageWords(page, store.interval(), place);
  auto* slide = new Slide(words(pageWords.title), words(pageWords.text), picture(page, store, parts));
  parts.title = slide->title();
  parts.text = slide->text();
  return slide;
}
