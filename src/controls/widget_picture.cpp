#include "controls/widget_picture.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWidget>
#include <cmath>

QImage renderWidget(QWidget& widget, double scale) {
  if (widget.size().isEmpty() || !widget.testAttribute(Qt::WA_Resized)) widget.resize(widget.sizeHint());
  // Shown but never on screen: layouts settle as they would in a window.
  if (!widget.isVisible()) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
  QCoreApplication::sendPostedEvents();
  if (widget.layout()) widget.layout()->activate();
  const QSize pixels(static_cast<int>(std::ceil(widget.width() * scale)),
                     static_cast<int>(std::ceil(widget.height() * scale)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(widget.palette().color(QPalette::Window));
  // Qt puts the top left of what it draws at the offset; a widget cut by a mask draws only inside it.
  const QPoint offset = widget.mask().isEmpty() ? QPoint() : (widget.mask() & widget.rect()).boundingRect().topLeft();
  widget.render(&image, offset, QRegion(), QWidget::DrawChildren);
  return image;
}

std::optional<std::string> saveWidgetPng(QWidget& widget, const QString& path, double scale) {
  const QImage image = renderWidget(widget, scale);
  if (image.isNull()) return "the widget gave no picture";
  if (!image.save(path, "PNG")) return "could not write " + path.toStdString();
  return std::nullopt;
}
