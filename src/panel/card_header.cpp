/*
 * Supplies the session card headers' fonts and the height their title and subtitle lines take
 * together.
 */
#include "panel/card_header.h"

#include "controls/fonts.h"
#include "controls/text_view.h"

QFont cardTitleFont() {
  return systemFont(12.5, Weight::Semibold);
}

QFont cardSubtitleFont() {
  return systemFont(10.5);
}

int cardLinesHeight(int title) {
  return title + kCardLinesApart + textLineHeight(cardSubtitleFont());
}
