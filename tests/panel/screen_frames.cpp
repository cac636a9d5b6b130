/*
 * Shows a widget as a real window, reads back its pixels once pending layouts and repaints have
 * run, and compares such frames with reference frames. showOnScreen sizes, fills, shows and waits
 * for the window to be exposed before reading it through onScreen. presence and drawnBounds both
 * measure each pixel's distance from an `absent` frame within an area: presence as a share of the
 * `present` frame's distance, drawnBounds as a box.
 */
#include "screen_frames.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// Sums the absolute red, green and blue differences and ignores alpha, e.g. (10,20,30) against
// (13,18,30) gives 3+2+0 = 5.
int difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

QImage showOnScreen(QWidget& page, int height) {
  page.resize(480, height);
  page.setAutoFillBackground(true);
  page.show();
  // Nothing reaches the window before the window system has exposed it.
  if (!QTest::qWaitForWindowExposed(&page)) return {};
  return onScreen(page);
}

QImage onScreen(QWidget& page) {
  // Each nested layout asks its parent on a later turn; the repaint comes after them.
  for (int turn = 0; turn < 8; ++turn) QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  // RGB32 gives every grabbed frame the same format, so pixel comparisons with the reference
  // frames match channel by channel.
  return page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

double presence(const QImage& frame, const QImage& absent, const QImage& present, const QRect& area) {
  double shown = 0, full = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      shown += difference(frame.pixel(x, y), absent.pixel(x, y));
      full += difference(present.pixel(x, y), absent.pixel(x, y));
    }
  // When `present` equals `absent` over the area, full is 0 and the result is 0 instead of a
  // division by zero; shown 50 over full 200 gives 0.25.
  return full > 0 ? shown / full : 0;
}

QRect drawnBounds(const QImage& frame, const QImage& absent, const QRect& area) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (difference(frame.pixel(x, y), absent.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
  return bounds;
}
