#pragma once
// One tab of the panel's tab bar: a symbol, a title and, for a count of 1 or more, a badge, on a
// tinted rounded rectangle while selected. The whole rectangle takes the click.
#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "controls/theme.h"

struct TabButtonLook {
  QColor background, foreground, badgeFill;
  bool showsBadge = false;
};

// Where things go inside a tab button of the given bounds.
struct TabButtonGeometry {
  QRectF background;
  QPointF iconCentre;
  QRectF title;
  QRectF badge;  // empty without a badge
  QRectF badgeText;
};

class TabButton : public QAbstractButton {
 public:
  TabButton(QString title, std::string icon, std::optional<int> count, bool selected,
            std::function<void()> action, QWidget* parent = nullptr);

  void setCount(std::optional<int> count);
  void setSelected(bool selected);
  bool selected() const { return m_selected; }
  std::optional<int> count() const { return m_count; }

  TabButtonLook look() const;
  TabButtonGeometry geometry(const QRectF& bounds) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString badgeText() const;
  QSizeF contentSize() const;

  QString m_title;
  std::string m_icon;
  std::optional<int> m_count;
  bool m_selected;
  std::function<void()> m_action;
};

TabButtonLook tabButtonLook(bool selected, std::optional<int> count, const Theme& theme);
