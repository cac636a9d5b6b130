#pragma once
// The first page's picture: the doll over a strip drawn like the right end of a panel with the
// status item, clock and system symbols. Half a second after it comes on screen the doll springs
// open, and with the same spring the item grows, its icon fades from the closed to the open one
// and the count "3" fades in beside it; made anew, it starts closed again.
#include <QRectF>
#include <QWidget>
#include <array>

#include "controls/animation.h"

class DollView;

// Where the strip's parts go for a strip of `size`, laid out from its right end.
struct MenuBarStripLayout {
  QRectF item;                     // the status item's framed box
  QRectF icon;                     // the template image, 18 × 18
  QRectF count;                    // "3"; empty while closed
  std::array<QRectF, 3> symbols;   // wifi, battery, magnifying glass
  QRectF clock;
  double shown = 0;                // the open icon's and the count's opacity; the closed icon's is the rest
};

// `openness` goes from 0 (closed) to 1 (open) as the spring moves it, past 1 as it overshoots:
// the item's box and icon move with it all the way, the fades stop at their ends. The count
// stands where it stands when open.
MenuBarStripLayout menuBarStripLayout(double openness, QSizeF size);

class MenuBarStrip : public QWidget {
 public:
  static constexpr int kWidth = 430;
  static constexpr int kHeight = 34;

  explicit MenuBarStrip(QWidget* parent = nullptr);
  bool open() const { return m_open; }
  double openness() const { return m_openness.value(); }
  // Opens with the spring, or at once while animation is off.
  void springOpen(const Spring& spring);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_open = false;
  ValueAnimator m_openness;
};

class MenuBarPicture : public QWidget {
 public:
  explicit MenuBarPicture(QWidget* parent = nullptr);
  bool open() const;
  DollView* doll() const { return m_doll; }
  MenuBarStrip* strip() const { return m_strip; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void opens();

  DollView* m_doll;
  MenuBarStrip* m_strip;
  bool m_started = false;
};
