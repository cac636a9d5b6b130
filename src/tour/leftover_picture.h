#pragma once
// The second page's picture: one closed session's card with its leftover processes, drawn from
// sample rows, never from the machine.
#include <QString>
#include <optional>
#include <vector>

#include "tour/picture_card.h"

class LeftoverPicture : public PictureCard {
 public:
  struct Row {
    QString age;
    std::optional<QString> port;
    QString command;
    QString memory;
  };

  explicit LeftoverPicture(std::vector<Row> rows, QWidget* parent = nullptr);
};
