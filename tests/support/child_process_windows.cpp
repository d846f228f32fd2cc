// The child-process helper on Windows: CreateProcessW with a command line the
// child reads back as the given arguments, standard output through an anonymous
// pipe, and one job for every program a test starts, so that they and their own
// children end with the test process.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows_command_line.hpp"
#include "support/child_process.hpp"

namespace wendloft::test {

namespace {

namespace fs = std::filesystem;
using platform::win32::Handle;

[[noreturn]] void fail(const char* call) {
  throw std::runtime_error(std::string(call) + " failed: " + platform::win32::last_error_text());
}

// The job of every program this process starts. Never closed by hand: the system
// closes it when this process ends, and its limit then ends what still runs in it.
HANDLE test_job() {
  static const HANDLE job = [] {
    const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (made == nullptr || !::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits))
      fail("CreateJobObjectW");
    return made;
  }();
  return job;
}

// A copy of `handle` that a child inherits; none for none.
Handle inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return Handle();
  return Handle(copy);
}

struct OutputPipe {
  Handle read;   // ours
  Handle write;  // the child's, inheritable
};

OutputPipe output_pipe() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  if (!::CreatePipe(&read, &write, &inherited, 0)) fail("CreatePipe");
  OutputPipe pipe{Handle(read), Handle(write)};
  ::SetHandleInformation(pipe.read.get(), HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Starts `argv` in the test's job with these standard handles (inheritable ones);
// the process handle, or a thrown error.
PROCESS_INFORMATION start(const std::vector<std::string>& argv, HANDLE input, HANDLE output) {
  if (argv.empty()) throw std::runtime_error("no program to run");
  fs::path program(platform::win32::to_wide(argv.front()));
  if (program.extension().empty()) program += L".exe";
  std::vector<std::string> arguments = argv;
  arguments.front() = platform::win32::to_utf8(program.native());
  const auto line = platform::join_windows_command_line(arguments);
  if (!line) throw std::runtime_error("not a program name: " + argv.front());
  std::wstring command_line = platform::win32::to_wide(*line);
  const Handle error = inheritable(::GetStdHandle(STD_ERROR_HANDLE));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error.get();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &started))
    fail("CreateProcessW");
  const Handle thread(started.hThread);
  if (!::AssignProcessToJobObject(test_job(), started.hProcess)) {
    ::TerminateProcess(started.hProcess, 1);
    ::CloseHandle(started.hProcess);
    fail("AssignProcessToJobObject");
  }
  ::ResumeThread(started.hThread);
  return started;
}

int wait_for_exit(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

ProgramRun run_with(const std::vector<std::string>& argv, const fs::path* standard_input) {
  OutputPipe pipe = output_pipe();
  Handle input;
  if (standard_input != nullptr) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    input = Handle(::CreateFileW(standard_input->c_str(), GENERIC_READ, FILE_SHARE_READ, &inherited, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!input.open()) fail("CreateFileW");
  } else {
    input = inheritable(::GetStdHandle(STD_INPUT_HANDLE));
  }
  ProgramRun run;
  PROCESS_INFORMATION started{};
  try {
    started = start(argv, input.get(), pipe.write.get());
  } catch (const std::runtime_error&) {
    return run;  // as on Linux: a program that cannot start ran with exit code -1
  }
  const Handle process(started.hProcess);
  pipe.write.close();  // the child's copy alone keeps the pipe open
  char buffer[4096];
  for (DWORD got = 0; ::ReadFile(pipe.read.get(), buffer, sizeof buffer, &got, nullptr) && got > 0;)
    run.output.append(buffer, got);
  for (auto at = run.output.find("\r\n"); at != std::string::npos; at = run.output.find("\r\n", at))
    run.output.erase(at, 1);
  run.exit_code = wait_for_exit(process.get());
  return run;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv) { return run_with(argv, nullptr); }

ProgramRun run_program(const std::vector<std::string>& argv, const fs::path& standard_input) {
  return run_with(argv, &standard_input);
}

int exit_code(std::optional<int> status) { return status.value_or(-1); }

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv, Output output) {
  const Handle input = inheritable(::GetStdHandle(STD_INPUT_HANDLE));
  OutputPipe pipe;
  Handle inherited_output;
  if (output == Output::read)
    pipe = output_pipe();
  else
    inherited_output = inheritable(::GetStdHandle(STD_OUTPUT_HANDLE));
  const PROCESS_INFORMATION started =
      start(argv, input.get(), output == Output::read ? pipe.write.get() : inherited_output.get());
  process_ = started.hProcess;
  pid_ = static_cast<int>(started.dwProcessId);
  output_ = pipe.read.release();
}

BackgroundProgram::~BackgroundProgram() {
  if (process_ != nullptr) kill();
  if (output_ != nullptr) ::CloseHandle(output_);
}

bool BackgroundProgram::read_more(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    DWORD available = 0;
    // A broken pipe (the program ended and its output is read) ends the wait.
    if (output_ == nullptr || !::PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available > 0) break;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char buffer[4096];
  DWORD got = 0;
  if (!::ReadFile(output_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
  pending_.append(buffer, got);
  return true;
}

int BackgroundProgram::kill() {
  if (process_ == nullptr) return -1;
  ::TerminateProcess(process_, 1);
  return wait();
}

int BackgroundProgram::wait() {
  if (process_ == nullptr) return -1;
  const int code = wait_for_exit(process_);
  ::CloseHandle(std::exchange(process_, nullptr));
  pid_ = -1;
  return code;
}

std::optional<int> BackgroundProgram::wait_for(std::chrono::milliseconds limit) {
  if (process_ == nullptr || ::WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  return wait();
}

std::vector<int> child_process_ids() {
  // Room for far more processes than a test starts; the list is of those alive.
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  if (!::QueryInformationJobObject(test_job(), JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr))
    fail("QueryInformationJobObject");
  std::vector<int> children;
  for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i)
    children.push_back(static_cast<int>(ids.list.ProcessIdList[i]));
  return children;
}

void become_subreaper() {}

void stop_children_except(const std::vector<int>& keep, std::chrono::milliseconds patience) {
  for (bool found = true; found;) {
    found = false;
    for (const int pid : child_process_ids()) {
      if (std::find(keep.begin(), keep.end(), pid) != keep.end()) continue;
      const Handle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
      if (!process.open()) continue;  // it ended meanwhile
      found = true;
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), static_cast<DWORD>(patience.count()));
    }
  }
}

}  // namespace wendloft::test
