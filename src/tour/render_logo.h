#pragma once
// The "--render-logo" picture option, callable before anything of the GUI exists: this header
// pulls in no Qt, so the entry point stays free of it.

// Writes the logo strip as a PNG file at `path` (relative to the working folder when relative).
// Never needs a display or an application object; every failure leaves the file unwritten and is
// otherwise silent.
void renderLogo(const char* path) noexcept;
