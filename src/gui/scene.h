#pragma once
// Where the panel lives: behind a tray item when the desktop has a system tray, else in an
// ordinary window. A tray that is still coming up (the program started with the session) gets a
// few seconds before the window is chosen, and one that comes up later still (a desktop panel
// that starts after tavlin) is taken as soon as it shows: from then on closing the window leaves
// the program in the tray. Our own item whose host goes gives way to Qt's icon in an XEmbed tray,
// one that is there or one that comes up later, and takes its place again when a host comes back.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class PanelPopup;
class PanelWindow;
class QWidget;
class StoreBridge;
class Tray;
class TrayHost;
enum class TrayKind;

class Scene : public QObject {
 public:
  // What shows when no tray came up: the panel in a window, or nothing at all.
  enum class WithoutTray { window, nothing };

  // makeContent makes the panel's content for a parent, at every opening. While holdWindow says
  // so (the first-run tour is open), the window waits. trayArrived is told when the tray is taken
  // (at the start, or later when it comes up late).
  Scene(StoreBridge& bridge, std::function<QWidget*(QWidget* parent)> makeContent,
        WithoutTray withoutTray = WithoutTray::window, std::function<bool()> holdWindow = {},
        std::function<void()> trayArrived = {}, QObject* parent = nullptr);
  ~Scene() override;

  // Shows the panel, as a later start of the program asks: beside the tray item, else in the
  // window, opened now when the tray is still awaited. False when the window waits for the tour.
  bool present();

  Tray* tray() const { return m_tray.get(); }
  PanelPopup* popup() const { return m_popup.get(); }
  PanelWindow* window() const { return m_window.get(); }

 private:
  void trayNews();
  void lookForTray();
  void lookForXEmbedTray();
  void adoptTray(TrayKind kind);
  void openWindow();

  StoreBridge& m_bridge;
  std::function<QWidget*(QWidget* parent)> m_makeContent;
  WithoutTray m_withoutTray;
  std::function<bool()> m_holdWindow;
  std::function<void()> m_trayArrived;
  TrayHost* m_host;
  QTimer m_waiting;
  QTimer m_unseen;  // while our own item has no host and no XEmbed tray is there
  int m_looks = 0;
  std::unique_ptr<PanelPopup> m_popup;
  std::unique_ptr<Tray> m_tray;
  std::unique_ptr<PanelWindow> m_window;
};
