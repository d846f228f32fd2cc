// The child-process helper on Linux: posix_spawn and fork, pipes, and /proc.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace wendloft::test {

namespace {

ProgramRun run_with(const std::vector<std::string>& argv, const std::filesystem::path* standard_input) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (standard_input != nullptr) posix_spawn_file_actions_addopen(&actions, 0, standard_input->c_str(), O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ProgramRun run;
  if (spawned != 0) {
    ::close(fds[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv) { return run_with(argv, nullptr); }

int exit_code(std::optional<int> status) { return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1; }

ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& standard_input) {
  return run_with(argv, &standard_input);
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv, Output output) {
  int fds[2] = {-1, -1};
  if (output == Output::read && ::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (fds[1] >= 0) ::dup2(fds[1], 1);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  if (fds[1] >= 0) ::close(fds[1]);
  if (pid < 0) {
    if (fds[0] >= 0) ::close(fds[0]);
    throw std::runtime_error("fork failed");
  }
  pid_ = pid;
  output_ = fds[0];
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) stop(SIGTERM);
  if (output_ >= 0) ::close(output_);
}

bool BackgroundProgram::read_more(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd readable{output_, POLLIN, 0};
  if (output_ < 0 || left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t got = ::read(output_, buffer, sizeof buffer);
  if (got <= 0) return false;
  pending_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

int BackgroundProgram::stop(int signal) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  return wait();
}

int BackgroundProgram::kill() { return stop(SIGKILL); }

int BackgroundProgram::wait() {
  int status = -1;
  if (pid_ > 0) ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::optional<int> BackgroundProgram::wait_for(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::vector<int> child_process_ids() {
  std::vector<int> children;
  const std::filesystem::path tasks = "/proc/" + std::to_string(::getpid()) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "children");
    for (int pid; in >> pid;) children.push_back(pid);
  }
  return children;
}

void become_subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

void stop_children_except(const std::vector<int>& keep, std::chrono::milliseconds patience) {
  const auto others = [&] {
    std::vector<int> found;
    for (const int pid : child_process_ids())
      if (std::find(keep.begin(), keep.end(), pid) == keep.end()) found.push_back(pid);
    return found;
  };
  const auto kill_after = std::chrono::steady_clock::now() + patience;
  std::vector<int> signalled;
  for (std::vector<int> left = others(); !left.empty(); left = others()) {
    const bool forceful = std::chrono::steady_clock::now() >= kill_after;
    for (const int pid : left) {
      if (forceful) {
        ::kill(pid, SIGKILL);
      } else if (std::find(signalled.begin(), signalled.end(), pid) == signalled.end()) {
        ::kill(pid, SIGTERM);
        signalled.push_back(pid);
      }
      ::waitpid(pid, nullptr, WNOHANG);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace wendloft::test
