#pragma once
// Small pieces several tour pictures share.
#include <QFont>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

// A title over a muted detail line, leading-aligned, 2 points apart.
QVBoxLayout* titled(const QString& title, const QString& detail, const QFont& titleFont);
QVBoxLayout* titled(const QString& title, const QString& detail);  // 12.5 points, semibold

// A listening port, ":3000", on a faint blue capsule.
class PortTag : public QWidget {
 public:
  explicit PortTag(const QString& port, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
};
