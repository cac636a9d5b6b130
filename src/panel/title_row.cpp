/*
 * Lays out a title and an optional tag side by side by hand, without a layout: place() runs on
 * every resize and on every tag change, and the row takes ownership of both widgets by reparenting
 * them.
 */
#include "panel/title_row.h"

#include <algorithm>

#include "controls/text_view.h"

TitleRow::TitleRow(TextView* title, QWidget* tag, double spacing, QWidget* parent)
    : QWidget(parent), m_title(title), m_tag(nullptr), m_spacing(spacing) {
  m_title->setParent(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setTag(tag);
}

void TitleRow::setTag(QWidget* tag) {
  if (tag == m_tag) return;
  // The old tag is deleted here, so a caller must not keep using it after replacing it.
  delete m_tag;
  m_tag = tag;
  if (m_tag) {
    m_tag->setParent(this);
    m_tag->show();
  }
  updateGeometry();
  place();
}

QSize TitleRow::sizeHint() const {
  QSize size = m_title->sizeHint();
  if (m_tag) {
    size.rwidth() += static_cast<int>(m_spacing) + m_tag->sizeHint().width();
    size.setHeight(std::max(size.height(), m_tag->sizeHint().height()));
  }
  return size;
}

QSize TitleRow::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void TitleRow::resizeEvent(QResizeEvent*) {
  place();
}

void TitleRow::place() {
  const int w = width(), h = height();
  const int spacing = m_tag ? static_cast<int>(m_spacing) : 0;
  const int tagMin = m_tag ? m_tag->minimumSizeHint().width() : 0;
  const int tagWant = m_tag ? m_tag->sizeHint().width() : 0;
  // The title gets the width it wants, but leaves room for the spacing and the tag's minimum. With
  // w 200, spacing 4, tagMin 30 and a title wanting 180, the title gets 166 and the tag gets 30.
  const int title = std::clamp(m_title->sizeHint().width(), 0, std::max(0, w - spacing - tagMin));
  const int tag = std::clamp(w - title - spacing, 0, tagWant);
  const int titleHeight = m_title->sizeHint().height();
  m_title->setGeometry(0, (h - titleHeight) / 2, title, titleHeight);
  if (!m_tag) return;
  const int tagHeight = m_tag->sizeHint().height();
  m_tag->setGeometry(title + spacing, (h - tagHeight) / 2, tag, tagHeight);
}
