#pragma once
// Replacing a whole small file so that no reader ever sees half of it and no concurrent writer's
// temporary file is mistaken for ours.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The path that path leads to once the symbolic links at its end are followed (a relative link
// is read against its own folder); path itself when it is no link. Absent when the links loop.
std::optional<std::string> linkedFile(const std::string& path);

// Writes content to a temporary file of its own in the target's folder, fsyncs it, renames it
// over the target and fsyncs the folder: a reader sees the old file or the new one, and the new
// one survives a crash once this returns. A symbolic link at path stays a link; the file it leads
// to is replaced. The new file keeps the old one's permissions, or gets newFileMode when there
// was none. Absent on success, else why the file could not be written.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view content,
                                               mode_t newFileMode = 0600);

}  // namespace platform
