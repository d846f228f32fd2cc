#pragma once
// Runs a program (argv, no shell): to its end, collecting its standard output and
// exit code, or in the background for the length of a test. On Windows a program
// named without an extension is its ".exe", and there are no signals: a program
// is stopped at once (TerminateProcess).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wendloft::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string output;  // standard output (Windows line ends read as "\n")
};

ProgramRun run_program(const std::vector<std::string>& argv);
// The same with standard input read from `standard_input`.
ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& standard_input);

// The exit code in a wait status of a program that ended normally; -1 otherwise
// (or for no status: it still runs). On Windows the status is the exit code.
int exit_code(std::optional<int> status);

// A program left running for the length of a test: it dies with the test
// process (on Windows with its own children: they all share one job) and is
// stopped by its process id when this object goes. Its standard output is the
// test's own, or a pipe read line by line.
class BackgroundProgram {
 public:
  enum class Output { inherited, read };

  // Throws when it cannot start.
  explicit BackgroundProgram(const std::vector<std::string>& argv, Output output = Output::inherited);
  ~BackgroundProgram();  // stops it (SIGTERM on Linux) if it still runs
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  int pid() const { return pid_; }

  // With `Output::read`: the next line of its output without its line end;
  // nothing at its end or when no whole line came within `timeout`.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(10));
#ifndef _WIN32
  // Sends `signal` and waits for the end; the wait status.
  int stop(int signal);
#endif
  // Ends it at once (SIGKILL; on Windows TerminateProcess with exit code 1) and
  // waits for the end; the wait status.
  int kill();
  // Waits for it to end by itself; the wait status.
  int wait();
  // Waits at most `limit` for it to end by itself; the wait status, or nothing
  // while it still runs.
  std::optional<int> wait_for(std::chrono::milliseconds limit);

 private:
  // Adds what the program wrote next to `pending_`; false at its end or when
  // nothing came before `deadline`.
  bool read_more(std::chrono::steady_clock::time_point deadline);

  int pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // the process handle
  void* output_ = nullptr;   // the read end of its output pipe
#else
  int output_ = -1;
#endif
  std::string pending_;
};

// The ids of this process's living or unreaped children (on Windows every living
// process of the test's job: its children and theirs).
std::vector<int> child_process_ids();

// Makes this process the reaper of its orphaned descendants (a program's own
// children that outlive it), so a test can find and stop them by id. Nothing to
// do on Windows, where the job holds them.
void become_subreaper();

// Stops, by id, every child of this process but those in `keep`, round after round
// until none is left: orphans of a stopped child become a subreaper's children in
// turn. SIGTERM first, SIGKILL for those that outlast `patience` (on Windows
// TerminateProcess at once).
void stop_children_except(const std::vector<int>& keep,
                          std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace wendloft::test
