#pragma once
// A selectable capsule of the idle limit row: accent-filled with white text when selected, faintly
// filled otherwise. Chips side by side share their row's width; the whole capsule takes the click.
#include <QAbstractButton>

class Chip : public QAbstractButton {
 public:
  Chip(const QString& title, bool selected, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return m_selected; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_selected;
};
