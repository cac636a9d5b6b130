#pragma once
// A web link as a row: an outward-arrow symbol and its title in the link colour. A click opens the
// address in the user's browser.
#include <QAbstractButton>
#include <QUrl>

class LinkRow : public QAbstractButton {
 public:
  LinkRow(const QString& title, QUrl address, QWidget* parent = nullptr);

  QUrl address() const { return m_address; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QUrl m_address;
};
