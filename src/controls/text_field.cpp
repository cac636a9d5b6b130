#include "controls/text_field.h"

#include <QApplication>
#include <QEvent>

#include "controls/contrast.h"

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
  keepPlaceholderReadable();
}

void TextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  const bool paletteMoved = event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
  if (paletteMoved && !m_adjusting) keepPlaceholderReadable();
}

void TextField::keepPlaceholderReadable() {
  // Worked out from the palette the field is shown in, never from the colour it was given last:
  // only the placeholder is its own, every other colour still follows the window.
  const QPalette shownIn = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
  QPalette own;
  own.setColor(QPalette::PlaceholderText, readablePlaceholder(shownIn));
  m_adjusting = true;
  setPalette(own);
  m_adjusting = false;
}
