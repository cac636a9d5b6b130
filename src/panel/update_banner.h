#pragma once
// The green banner under the header while an update is ready: its version, a line on what a
// restart does, and "Restart now". Hidden while no update is ready.
#include <QWidget>

class PillButton;
class StoreBridge;
class TextView;

class UpdateBanner : public QWidget {
 public:
  explicit UpdateBanner(StoreBridge& bridge, QWidget* parent = nullptr);

  QString title() const;
  PillButton* restartButton() const { return m_restart; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync(bool animated);
  QRectF plate() const;

  StoreBridge& m_bridge;
  TextView* m_title;
  PillButton* m_restart;
};
