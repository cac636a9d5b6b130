#pragma once
// The frame around the sample content of a tour picture: 430 points wide, as tall as its content,
// a faint white rounded rectangle (radius 11) edged inside with a 1-point line. Its content sits
// at the leading edge, one item under the other. The content never paints into the corners (rows
// carry no fill of their own and dividers run at the height of straight edges), so the card's
// outline bounds everything drawn without clipping it again.
#include <QVBoxLayout>
#include <QWidget>

class PictureCard : public QWidget {
 public:
  static constexpr int kWidth = 430;

  explicit PictureCard(QWidget* parent = nullptr);
  // Items added here go one under the other, with no space between them.
  QVBoxLayout* content() const { return m_content; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* m_content;
};
