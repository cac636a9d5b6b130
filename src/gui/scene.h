#pragma once
// Where the panel lives: behind a tray item when the desktop has a system tray, else in an
// ordinary window shown at start. A tray that is still coming up (the program started with the
// session) gets a few seconds before the window is chosen.
#include <QObject>
#include <QTimer>
#include <memory>

class PanelPopup;
class PanelWindow;
class QWidget;
class StoreBridge;
class Tray;

class Scene : public QObject {
 public:
  // What shows when no tray came up: the panel in a window, or nothing at all.
  enum class WithoutTray { window, nothing };

  // makeContent makes the panel's content for a parent, at every opening.
  Scene(StoreBridge& bridge, std::function<QWidget*(QWidget* parent)> makeContent,
        WithoutTray withoutTray = WithoutTray::window, QObject* parent = nullptr);
  ~Scene() override;

  Tray* tray() const { return m_tray.get(); }
  PanelPopup* popup() const { return m_popup.get(); }
  PanelWindow* window() const { return m_window.get(); }

 private:
  void lookForTray();

  StoreBridge& m_bridge;
  std::function<QWidget*(QWidget* parent)> m_makeContent;
  WithoutTray m_withoutTray;
  QTimer m_waiting;
  int m_looks = 0;
  std::unique_ptr<PanelPopup> m_popup;
  std::unique_ptr<Tray> m_tray;
  std::unique_ptr<PanelWindow> m_window;
};
