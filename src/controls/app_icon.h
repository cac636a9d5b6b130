#pragma once
// The application's icon: the closed doll, as the desktop's menu shows it and as its windows carry
// it in the task list. The same drawing goes into the icon theme at build time.
#include <QIcon>
#include <QImage>

// A square of `side` pixels; needs no application object.
QImage appIconImage(int side);
// The sizes task lists and window switchers ask for (needs an application object).
QIcon appIcon();
