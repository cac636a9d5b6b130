#pragma once
// A request to end, as a session manager sends at logout and a service manager at stop (SIGTERM),
// turned into a descriptor that an event loop can watch, so that the program quits as its Quit
// menu does: windows closed, work waited for, nothing left half written.

namespace platform {

// A descriptor that becomes readable at the first SIGTERM; made, and the signal caught, at the
// first call. Only the first request is caught: a second one ends the process at once, as
// SIGTERM always did, should the event loop not come round. -1 when no pipe could be made.
int quitRequests();

}  // namespace platform
