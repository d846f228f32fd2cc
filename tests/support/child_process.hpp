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

// A program left running for the length of a test: it dies with the test
// process and is stopped by its process id when this object goes.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(const std::vector<std::string>& argv);  // throws when it cannot start
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

}  // namespace wendloft::test
