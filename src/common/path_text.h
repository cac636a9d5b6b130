#pragma once
// Path arithmetic on text alone: nothing here touches the file system or resolves "." or "..".
#include <string>
#include <string_view>

// The text after the last "/", trailing "/" ignored; "/" (or only slashes) stays "/".
std::string lastPathComponent(std::string_view path);
// The text before the last "/": "/" for a path right below the root, "." when there is no "/".
std::string parentFolder(std::string_view path);
// The path as the panel shows it: "~" for the home folder itself and "~/..." below it. Only a
// whole component matches, so /home/meg is not under /home/me; an empty home changes nothing.
std::string withTilde(std::string_view path, std::string_view home);
