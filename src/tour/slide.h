#pragma once
// One page of the tour: its picture in all the room the words leave, then the title and a short
// text centred under it. The text is laid out 470 points wide and shows all of its lines; a long
// one takes height from the picture.
#include <QString>
#include <QWidget>

class TextView;

class Slide : public QWidget {
 public:
  static constexpr int kTextWidth = 470;

  // Takes the picture as its child.
  Slide(QString title, QString text, QWidget* picture, QWidget* parent = nullptr);

  QWidget* picture() const { return m_picture; }
  TextView* title() const { return m_title; }
  TextView* text() const { return m_text; }

 private:
  QWidget* m_picture;
  TextView* m_title;
  TextView* m_text;
};
