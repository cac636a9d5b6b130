#pragma once
// Path arithmetic on text alone: nothing here touches the file system or resolves "." or "..".
#include <string>
#include <string_view>

// The text after the last "/", trailing "/" ignored; "/" (or only slashes) stays "/".
std::string lastPathComponent(std::string_view path);
