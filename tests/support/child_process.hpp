#pragma once
// Runs a program (argv, no shell) and collects its standard output and exit code.
#include <string>
#include <vector>

namespace wendloft::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;  // standard output
};

ProgramRun run_program(const std::vector<std::string>& argv);

}  // namespace wendloft::test
