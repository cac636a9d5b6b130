#pragma once
// A one-line text field whose placeholder reads in whatever palette its window shows it in, the
// desktop's own dark ones included (see readablePlaceholder()), and follows that palette as it
// changes.
#include <QLineEdit>

class TextField : public QLineEdit {
 public:
  explicit TextField(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void keepPlaceholderReadable();

  bool m_adjusting = false;
};
