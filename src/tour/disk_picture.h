#pragma once
// The fourth page's picture: things left on disk with their sizes, from sample rows.
#include <QString>
#include <vector>

#include "tour/picture_card.h"

class DiskPicture : public PictureCard {
 public:
  struct Row {
    QString title;
    QString detail;
    QString size;
    QString action;
  };

  explicit DiskPicture(std::vector<Row> rows, QWidget* parent = nullptr);
};
