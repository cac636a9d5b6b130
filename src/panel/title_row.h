#pragma once
// A card's title with an optional tag after it. The title keeps its width first; the tag takes
// what is left (down to its smallest), and only then does the title give way.
#include <QWidget>

class TextView;

class TitleRow : public QWidget {
 public:
  TitleRow(TextView* title, QWidget* tag, double spacing, QWidget* parent = nullptr);

  void setTag(QWidget* tag);  // null for none; the row owns it
  QWidget* tag() const { return m_tag; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  TextView* m_title;
  QWidget* m_tag;
  double m_spacing;
};
