#pragma once
// The panel as the tray opens it: a frameless popup of the panel's size beside the tray item (or
// at the cursor when the tray does not say where its item is), kept inside the part of the screen
// that the desktop's bars leave and never over the item, so that a second click on it still
// reaches it: on a screen too short for the panel, it is only as tall as the room beside the item,
// and its lists scroll. Its content is made at each opening and deleted at each closing, so every
// opening starts on the Leftover tab with nothing left over from the last one. A click outside
// closes it.
//
// Where no client may place its own windows (Wayland), it is instead a window of a fixed size,
// which compositors float rather than tile, placed by the compositor and closed by Escape and by
// losing the focus: the panel's width, and its height where the screen has room for it.
#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class PanelPopup : public QWidget {
 public:
  using ContentMaker = std::function<QWidget*(QWidget* parent)>;
  enum class Placement { besideItem, byCompositor };
  explicit PanelPopup(ContentMaker makeContent, Placement placement = Placement::besideItem);

  // A click on the tray item: opens the popup, or closes it when open. A click that comes right
  // after a click outside closed the popup is that same click reaching the item: it is ignored.
  void toggle(std::optional<QRect> item);
  void open(std::optional<QRect> item);
  QWidget* content() const { return m_content; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab with the focus nowhere yet starts where the panel is read from.
  bool focusNextPrevChild(bool next) override;
  void changeEvent(QEvent* event) override;

 private:
  void closeUnlessActive();

  ContentMaker m_makeContent;
  Placement m_placement;
  QWidget* m_content = nullptr;
  QElapsedTimer m_closed;
};
