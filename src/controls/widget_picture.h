#pragma once
// Pictures of widgets off screen, for judging the look by eye and for the snapshot files.
#include <QImage>
#include <QString>
#include <optional>
#include <string>

class QWidget;

// Lays the widget out at its current size (its size hint when it has none yet) and draws it with
// its children into an image at `scale` pixels per point, over its palette's window colour.
QImage renderWidget(QWidget& widget, double scale = 2);
// The same, written as a PNG file; the reason when it could not be written.
std::optional<std::string> saveWidgetPng(QWidget& widget, const QString& path, double scale = 2);
