#pragma once
// A scroll area for one page that fills it: the page takes the area's whole size, and only an area
// shorter than the page's smallest height scrolls it. A resizable QScrollArea would give the page
// its preferred height for its width instead, which its own lists would rather scroll inside.
#include <QScrollArea>

class PageScroll : public QScrollArea {
 public:
  explicit PageScroll(QWidget* parent = nullptr);

  // Shows `page` (none: nothing) in place of the page before, which is deleted.
  void setPage(QWidget* page);
  QWidget* page() const { return widget(); }

 protected:
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit();
};
