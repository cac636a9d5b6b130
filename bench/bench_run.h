#pragma once
// What the benchmarks that run as a throwaway user share around their measurements: their options
// and a main that still ends the fleet and removes the user when something fails.
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

// The value after `name` on the command line, else the fallback.
inline std::string option(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

// The numbers of a comma-separated list such as "3000,8000"; one that is no number throws.
inline std::vector<int> numbers(const std::string& list) {
  std::vector<int> values;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) values.push_back(std::stoi(item));
  return values;
}

// Runs the benchmark. The stack unwinds only for a caught exception, so an error is caught here,
// after the fleet and the user have gone, and printed.
inline int runReportingErrors(int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
