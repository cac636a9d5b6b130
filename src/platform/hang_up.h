#pragma once
// A thread stuck in the kernel on a file system that stopped answering keeps its process from
// finishing its exit, and with it every descriptor the process holds open: the connections to
// the display server and the session bus, and the standard streams that a terminal or a pipe
// reader waits on.

namespace platform {

// Lets go of everything outside that waits on this process: every connection is shut down, so
// its peer lets go of all that belongs to it (windows, bus names), and the standard streams point
// at /dev/null. No descriptor is closed, so a thread still running never finds one of its numbers
// reused for another file. For the last moments of a process.
void hangUp();

}  // namespace platform
