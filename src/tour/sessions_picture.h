#pragma once
// The third page's picture: two open sessions, one working and one idle, from fixed samples.
#include <QColor>
#include <QString>
#include <QWidget>

class PictureCard;

class SessionsPicture : public QWidget {
 public:
  explicit SessionsPicture(QWidget* parent = nullptr);

 private:
  static PictureCard* row(const QColor& color, const QString& title, const QString& detail, bool idle);
};
