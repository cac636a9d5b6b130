#pragma once
// Words on capsules that do nothing: drawings inside the tour's pictures. A `Pill` is how a button
// looks there, small and red.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "controls/capsule_label.h"

class Tag : public QWidget {
 public:
  Tag(QString text, QFont font, QSizeF insets, CapsuleLabel look, QWidget* parent = nullptr);

  QString text() const { return m_text; }
  const CapsuleLabel& look() const { return m_look; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  QFont m_font;
  QSizeF m_insets;
  CapsuleLabel m_look;
};

// White on solid red when filled; red on faint red otherwise (as in every tour picture).
CapsuleLabel pillColours(bool filled);

class Pill : public Tag {
 public:
  explicit Pill(QString text, bool filled = false, QWidget* parent = nullptr);
};
