#pragma once
// The command line over the made-up world: its words run against the world's core, and a sleep
// that only records how long it was asked to wait.
#include "app/cli.h"
#include "fakes/fake_world.h"

#include <string>
#include <vector>

struct CliWorld : FakeWorld {
  std::vector<double> slept;

  struct Result {
    int status = 0;
    std::string out;
    std::string err;
  };
  Result run(const std::vector<std::string>& arguments);
  CLI::Services services();
};
