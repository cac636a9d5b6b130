#pragma once
// The frame the Settings and About tabs share: their content in a vertical scroll area without a
// frame of its own, on the panel's background, set in 12 points left and right with 12 points of
// room below.
#include <QVBoxLayout>
#include <QWidget>

// Fills `tab` with a scroll area and returns the layout the content goes into, top to bottom,
// `spacing` points apart.
QVBoxLayout* scrollingContent(QWidget& tab, int spacing);
