#pragma once
// The About tab's links. Where tavlin lives on the web is the packager's to say, at build time
// (the CMake cache variables TAVLIN_AUTHOR_URL, TAVLIN_MAKERS_URL, TAVLIN_SOURCE_URL and
// TAVLIN_HOMEPAGE_URL); a link whose address is not set, or is no web address, is left out.
#include <string>
#include <vector>

struct AboutAddresses {
  std::string author;  // the author's profile on a code-hosting service
  std::string makers;  // the makers' organisation on the same service
  std::string source;  // the source repository
  std::string site;    // the web site
  bool operator==(const AboutAddresses&) const = default;
};

struct AboutLink {
  std::string title;  // names what it points to
  std::string address;
  bool operator==(const AboutLink&) const = default;
};

// The addresses this build was given.
AboutAddresses builtAboutAddresses();
// In the tab's order: author, makers, source, site.
std::vector<AboutLink> aboutLinks(const AboutAddresses& addresses);
