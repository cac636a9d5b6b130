#pragma once
// The About tab: the doll, name and version; installing a ready update or checking for one; who
// made tavlin, with links; how leftovers are found, with the way back into the tour; the licence.
// It holds no state of its own: it reads the store and the updater and acts through them.
#include <QString>
#include <QWidget>
#include <functional>

#include "panel/about_links.h"

class DollView;
class PillButton;
class StoreBridge;
class TextView;
class ToggleSwitch;

// The version shown after "Version ": the application's own, or "dev" when it has none.
QString aboutVersion(const QString& applicationVersion);

class AboutView : public QWidget {
 public:
  // showTour opens the welcome tour, or brings it forward; addresses are the links' (the build's).
  AboutView(StoreBridge& bridge, std::function<void()> showTour, AboutAddresses addresses = builtAboutAddresses(),
            QWidget* parent = nullptr);

  DollView* doll() const { return m_doll; }
  QWidget* readyRow() const { return m_ready; }
  TextView* readyTitle() const { return m_readyTitle; }
  QWidget* updatesRow() const { return m_updates; }
  PillButton* checkButton() const { return m_check; }
  PillButton* installButton() const { return m_install; }
  ToggleSwitch* automaticSwitch() const { return m_automatic; }

 private:
  QWidget* hero();
  QWidget* updatesCard();
  QWidget* creditsCard();
  QWidget* howItWorksCard();
  void sync(bool animated);

  StoreBridge& m_bridge;
  std::function<void()> m_showTour;
  AboutAddresses m_addresses;
  DollView* m_doll = nullptr;
  QWidget* m_ready = nullptr;
  TextView* m_readyTitle = nullptr;
  PillButton* m_install = nullptr;
  QWidget* m_updates = nullptr;
  PillButton* m_check = nullptr;
  ToggleSwitch* m_automatic = nullptr;
};
