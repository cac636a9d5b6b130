#pragma once
// Whether an XEmbed system tray holds its selection on the X display. Asked of the X server
// itself: asking Qt would also make it ask the session bus for a StatusNotifierItem host, whose
// answer it then keeps for good, so a host that starts later would never be used.
#include <string_view>

// False off X11 and without a tray.
bool xembedTrayPresent();
// The screen a DISPLAY value names (":0.1" is screen 1); 0 when it names none.
int displayScreen(std::string_view display);
