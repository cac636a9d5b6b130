#pragma once
// The first page's picture: the doll over a strip drawn like the right end of a panel with the
// status item, clock and system symbols. Half a second after it comes on screen the doll springs
// open and the item shows the open icon with the count "3"; made anew, it starts closed again.
#include <QRectF>
#include <QWidget>
#include <array>

class DollView;

// Where the strip's parts go for a strip of `size`, laid out from its right end.
struct MenuBarStripLayout {
  QRectF item;                     // the status item's framed box
  QRectF icon;                     // the template image, 18 × 18
  QRectF count;                    // "3"; empty while closed
  std::array<QRectF, 3> symbols;   // wifi, battery, magnifying glass
  QRectF clock;
};

MenuBarStripLayout menuBarStripLayout(bool open, QSizeF size);

class MenuBarStrip : public QWidget {
 public:
  static constexpr int kWidth = 430;
  static constexpr int kHeight = 34;

  explicit MenuBarStrip(QWidget* parent = nullptr);
  bool open() const { return m_open; }
  void setOpen(bool open);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_open = false;
};

class MenuBarPicture : public QWidget {
 public:
  explicit MenuBarPicture(QWidget* parent = nullptr);
  bool open() const;
  DollView* doll() const { return m_doll; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void opens();

  DollView* m_doll;
  MenuBarStrip* m_strip;
  bool m_started = false;
};
