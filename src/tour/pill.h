#pragma once
// A small red capsule with a word on it: how a button looks inside a tour picture. It does
// nothing; it is a drawing.
#include <QColor>
#include <QString>
#include <QWidget>

struct PillColours {
  QColor text, fill;
};

PillColours pillColours(bool filled);

class Pill : public QWidget {
 public:
  Pill(QString text, bool filled = false, QWidget* parent = nullptr);

  QString text() const { return m_text; }
  bool filled() const { return m_filled; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  bool m_filled;
};
