#pragma once
// Small pieces several tour pictures share.
#include <QFont>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "tour/pill.h"

// A title over a muted detail line, leading-aligned, 2 points apart.
QVBoxLayout* titled(const QString& title, const QString& detail, const QFont& titleFont);
QVBoxLayout* titled(const QString& title, const QString& detail);  // 12.5 points, semibold

// A listening port, ":3000", on a faint blue capsule.
class PortTag : public Tag {
 public:
  explicit PortTag(const QString& port, QWidget* parent = nullptr);
};
