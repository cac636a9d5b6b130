#pragma once
// The tour's five slides: fixed words, the sample pictures, and on three pages a live part that
// reads or changes the store. The view that shows a slide keeps the live parts and brings them up
// to date from the store (see WelcomeView).
#include <QPointer>

#include "tour/welcome_texts.h"

class Slide;
class Store;
class TextView;
class ToggleSwitch;

struct LiveParts {
  QPointer<TextView> rightNow;     // page 1: what the last scan found
  QPointer<ToggleSwitch> idle;      // page 2: ending idle sessions automatically
  QPointer<ToggleSwitch> login;     // page 4: starting at login
  QPointer<TextView> loginError;   // page 4: why the last change of the login item failed
  QPointer<TextView> title;        // the slide's title and text (page 0 tells where tavlin
  QPointer<TextView> text;         // lives, page 4 names the interval)
};

// The slide of `page` (0 to 3, anything else the last page) with its live parts filled in from
// the store; `parts` gets the ones this page has. The first page tells where tavlin lives.
Slide* makeWelcomeSlide(int page, const Store& store, TrayPlace place, LiveParts& parts);
