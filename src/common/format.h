#pragma once
// The three short texts the panel, the tour and the command line show for sizes, ages and limits.
// Locale-independent: ASCII digits, "." as decimal mark.
#include <cstdint>
#include <string>

std::string formatBytes(std::uint64_t bytes);
std::string humanAge(std::int64_t seconds);
std::string formatLimit(std::int64_t minutes);
