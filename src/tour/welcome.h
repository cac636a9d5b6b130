#pragma once
// The welcome tour in a window of its own and, a moment after it opens, the pointer under the
// status item. The tour ends by its last button (which then opens the panel) or by closing its
// window; either way both go and the store notes that the tour was seen. The application owns the
// one Welcome and hands it the status item's button. Main thread only.
#include <QPointer>
#include <optional>

#include "tour/tray_item.h"
#include "tour/welcome_texts.h"

class PointerView;
class QTimer;
class QWidget;
class StoreBridge;

class Welcome {
 public:
  Welcome(StoreBridge& bridge, TrayItemFinder trayItem);
  // A tour still open goes with it, without counting as seen.
  ~Welcome();
  Welcome(const Welcome&) = delete;
  Welcome& operator=(const Welcome&) = delete;

  // Opens the tour on its first page, or brings the open one to the front unchanged.
  void show();
  // A tray came up, or another took the item, while the tour may show: its words and its pointer
  // follow it, once the tray has placed the item.
  void trayArrived();

  // The tour's window and the pointer while they show; null otherwise.
  QWidget* window() const;
  QWidget* pointer() const;
  // True while the pointer's moment has yet to come.
  bool pointerDue() const;

 private:
  class TourWindow;

  std::optional<TrayItem> menuBarButton() const;
  void finish(bool opening);
  void point();
  void pointLater();
  void showPointerWithWindow();
  TrayPlace trayPlace() const;

  StoreBridge& m_bridge;
  TrayItemFinder m_trayItem;
  QPointer<TourWindow> m_window;
  QPointer<PointerView> m_pointer;
  QPointer<QTimer> m_pointerTimer;
};
