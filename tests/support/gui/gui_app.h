#pragma once
// One application object for the widget tests, made on first use and kept to the end (off screen
// unless the environment says otherwise). Animation is off so every look is the settled one.
#include <QApplication>

#include "controls/animation.h"

inline void ensureGuiApp() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "panel_tests";
    static char* argv[] = {name, nullptr};
    animation::setEnabled(false);
    return new QApplication(argc, argv);
  }();
  (void)app;
}
