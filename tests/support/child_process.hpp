#pragma once
// Runs a program (argv, no shell): to its end, collecting its standard output and
// exit code, or in the background for the length of a test.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wendloft::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;  // standard output
};

ProgramRun run_program(const std::vector<std::string>& argv);
// The same with standard input read from `standard_input`.
ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& standard_input);

// A program left running for the length of a test: it dies with the test
// process and is stopped by its process id when this object goes. Its standard
// output is the test's own, or a pipe read line by line.
class BackgroundProgram {
 public:
  enum class Output { inherited, read };

  // Throws when it cannot start.
  explicit BackgroundProgram(const std::vector<std::string>& argv, Output output = Output::inherited);
  ~BackgroundProgram();  // stops it with SIGTERM if it still runs
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  int pid() const { return pid_; }

  // With `Output::read`: the next line of its output without the newline;
  // nothing at its end or when no whole line came within `timeout`.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends `signal` and waits for the end; the wait status.
  int stop(int signal);
  // Waits for it to end by itself; the wait status.
  int wait();
  // Waits at most `limit` for it to end by itself; the wait status, or nothing
  // while it still runs.
  std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  int pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

// The ids of this process's living or unreaped children.
std::vector<int> child_process_ids();

// Makes this process the reaper of its orphaned descendants (a program's own
// children that outlive it), so a test can find and stop them by id.
void become_subreaper();

// Stops, by id, every child of this process but those in `keep`, round after round
// until none is left: orphans of a stopped child become a subreaper's children in
// turn. SIGTERM first, SIGKILL for those that outlast `patience`.
void stop_children_except(const std::vector<int>& keep,
                          std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace wendloft::test
