#pragma once
// The welcome tour's content: five slides, the page dots and the "Back", "Continue" and "Open
// tavlin" buttons on a dark backdrop with warm glows. Three slides carry live parts that follow the
// store. The view never ends the tour itself: "Open tavlin" runs `finish` with true and the owner
// decides what that means.
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "tour/welcome_pages.h"
#include "tour/welcome_texts.h"

class PageDots;
class SlideStage;
class StoreBridge;
class TourButton;

class WelcomeView : public QWidget {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 500;

  // place: where the first page says the program lives.
  WelcomeView(StoreBridge& bridge, std::function<void(bool)> finish, int page = 0, TrayPlace place = TrayPlace::top,
              QWidget* parent = nullptr);

  static QColor background();

  int page() const { return m_page; }
  // Where the tray turned out to be, once it tells.
  void setTrayPlace(TrayPlace place);
  bool forward() const { return m_forward; }
  void go(int target);

  const LiveParts& liveParts() const { return m_parts; }
  SlideStage* stage() const { return m_stage; }
  TourButton* back() const { return m_back; }
  TourButton* next() const { return m_next; }  // "Continue", or "Open tavlin" on the last page

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Tab walks the page as it is read, then Back and Continue.
  bool focusNextPrevChild(bool next) override;

 private:
  QWidget* controls();
  void addShortcuts();
  void showPage();
  void sync(bool animated);
  void onward();
  void loginToggled(bool on);

  StoreBridge& m_bridge;
  std::function<void(bool)> m_finish;
  int m_page;
  TrayPlace m_place;
  bool m_forward = true;
  LiveParts m_parts;
  std::optional<std::string> m_loginError;
  SlideStage* m_stage;
  PageDots* m_dots = nullptr;
  TourButton* m_back = nullptr;
  TourButton* m_next = nullptr;
};
