/*
 * Turns the build's link addresses into the About tab's titled links. The addresses are compiled
 * in as macros that default to empty, and each is kept only when webHost finds an http or https
 * host in it; the author and makers titles name that host.
 */
#include "panel/about_links.h"

#include <string_view>

#ifndef TAVLIN_AUTHOR_URL
#define TAVLIN_AUTHOR_URL ""
#endif
#ifndef TAVLIN_MAKERS_URL
#define TAVLIN_MAKERS_URL ""
#endif
#ifndef TAVLIN_SOURCE_URL
#define TAVLIN_SOURCE_URL ""
#endif
#ifndef TAVLIN_HOMEPAGE_URL
#define TAVLIN_HOMEPAGE_URL ""
#endif

namespace {

// The host of an http or https address; "" for anything else (a blank, a quote, a control
// character, another scheme), which then makes no link.
std::string_view webHost(std::string_view address) {
  // Any blank, control character, quote, backslash or DEL anywhere rejects the whole address.
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == 0x7f) return {};
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!address.starts_with(scheme)) continue;
    const std::string_view rest = address.substr(scheme.size());
    return rest.substr(0, rest.find_first_of("/?#"));
  }
  return {};
}

}  // namespace

AboutAddresses builtAboutAddresses() {
  return {TAVLIN_AUTHOR_URL, TAVLIN_MAKERS_URL, TAVLIN_SOURCE_URL, TAVLIN_HOMEPAGE_URL};
}

std::vector<AboutLink> aboutLinks(const AboutAddresses& addresses) {
  std::vector<AboutLink> links;
  const auto add = [&links](const std::string& address, const auto& title) {
    if (const std::string_view host = webHost(address); !host.empty()) links.push_back({title(host), address});
  };
  add(addresses.author, [](std::string_view host) { return "The author on " + std::string(host); });
  add(addresses.makers, [](std::string_view host) { return "The makers on " + std::string(host); });
  add(addresses.source, [](std::string_view) { return std::string("Source code of tavlin"); });
  add(addresses.site, [](std::string_view) { return std::string("tavlin's web site"); });
  return links;
}
