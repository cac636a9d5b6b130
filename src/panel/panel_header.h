#pragma once
// The panel's header: the doll (open while leftovers exist, faint until a look has succeeded), the
// product name, a one-line summary of the leftovers, and the refresh button, whose arrow turns once
// whenever a process scan starts.
#include <QWidget>
#include <functional>

#include "controls/animation.h"

class DollView;
class IconButton;
class StoreBridge;
class TextView;

class PanelHeader : public QWidget {
 public:
  // refresh runs when the refresh button is clicked.
  PanelHeader(StoreBridge& bridge, std::function<void()> refresh, QWidget* parent = nullptr);

  QString summary() const;
  // Where the doll is heading (0 closed, 1 open) and the arrow's turn in degrees.
  double dollTarget() const;
  double spinTarget() const { return m_spin.target(); }
  IconButton* refreshButton() const { return m_refresh; }
  DollView* doll() const { return m_doll; }

 private:
  void sync(bool animated);

  StoreBridge& m_bridge;
  DollView* m_doll;
  TextView* m_summary;
  IconButton* m_refresh;
  ValueAnimator m_spin;
  bool m_open = false;
  bool m_scanning = false;
};
