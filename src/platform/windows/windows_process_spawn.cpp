// CreateProcessW with the program's full path and a command line quoted so
// that the child reads back exactly the arguments given; no handle is
// inherited, and both returned handles are closed at once (Windows leaves no
// zombie to reap).
#include "platform/process_spawn.hpp"

#include <windows.h>

#include <filesystem>

#include "platform/environment.hpp"
#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows_command_line.hpp"

namespace wendloft::platform {

namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare program name is looked for in the PATH folders alone (with ".exe"
// added when it has no extension), never in the working folder.
std::optional<fs::path> find_program(const fs::path& program) {
  if (program.has_parent_path() || program.has_root_name()) return program;
  const std::string search = environment_variable("PATH").value_or("");
  for (std::size_t start = 0; start <= search.size();) {
    std::size_t end = search.find(';', start);
    if (end == std::string::npos) end = search.size();
    const fs::path folder(win32::to_wide(search.substr(start, end - start)));
    start = end + 1;
    if (!folder.is_absolute()) continue;
    for (fs::path candidate : {folder / program, folder / fs::path(program).concat(L".exe")}) {
      if (candidate.extension().empty()) continue;
      if (is_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return std::unexpected(std::string("no program to start"));
  const auto program = find_program(fs::path(win32::to_wide(argv.front())));
  if (!program) return std::unexpected(argv.front() + ": not found on PATH");
  std::vector<std::string> arguments = argv;
  arguments.front() = win32::to_utf8(program->native());
  const auto line = join_windows_command_line(arguments);
  if (!line) return std::unexpected(argv.front() + ": not a program name");
  std::wstring command_line = win32::to_wide(*line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
    return std::unexpected("CreateProcessW: " + win32::last_error_text());
  win32::Handle process(started.hProcess);
  win32::Handle thread(started.hThread);
  return {};
}

}  // namespace wendloft::platform
