#pragma once
// Who we are: the home folder, the user and our own process.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// $HOME when absolute and not "/", else the password database; never a trailing "/".
// Empty when neither gives a usable folder.
std::string homeFolder();
// $XDG_CONFIG_HOME when absolute, else .config in the home folder; empty when neither is known.
std::string configFolder();
// $XDG_CACHE_HOME when absolute, else .cache in the home folder; empty when neither is known.
std::string cacheFolder();
// Our own PATH, as it stands; empty when it is not set.
std::string searchPath();
std::uint32_t userId();
// The user who started us through sudo (SUDO_UID); absent when it is not set or does not read.
std::optional<std::uint32_t> sudoUserId();
std::int32_t ownPid();

}  // namespace platform
