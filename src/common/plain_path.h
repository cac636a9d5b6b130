#pragma once
// Paths that say plainly where they lead: what deletion and the Trash accept.
#include <string_view>

// A single path component that names an entry: not empty, not "." or "..", no "/" or NUL.
bool isPlainComponent(std::string_view name);
// "/" followed by plain components joined by single "/" (so not "/" itself, no trailing "/").
bool isPlainAbsolute(std::string_view path);
