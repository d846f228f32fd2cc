// Process environment on Windows: wide environment variables, known folders
// from the shell, the computer's NetBIOS name and the module file name.
#include "platform/environment.hpp"

#include <windows.h>
// The two folder ids are defined here rather than taken from libuuid.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/windows/windows_text.hpp"
#include "platform/windows_command_line.hpp"

namespace wendloft::platform {

namespace {

using win32::to_utf8;
using win32::to_wide;

// Calls `read(buffer, size)`, which returns the units written or, when the
// buffer is too small, the size it needs; grows the buffer until it fits.
template <typename Read>
std::wstring read_growing(Read read, DWORD size = MAX_PATH) {
  std::wstring buffer(size, L'\0');
  while (true) {
    const DWORD got = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got < buffer.size()) {
      buffer.resize(got);
      return buffer;
    }
    buffer.resize(std::max<std::size_t>(got, buffer.size() * 2));
  }
}

std::filesystem::path known_folder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);  // also when the call failed
  return folder;
}

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring key = to_wide(name);
  ::SetLastError(ERROR_SUCCESS);
  bool found = true;
  const std::wstring value = read_growing([&](wchar_t* buffer, DWORD size) -> DWORD {
    const DWORD got = ::GetEnvironmentVariableW(key.c_str(), buffer, size);
    if (got == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) found = false;
    return got;
  });
  if (!found) return std::nullopt;
  return to_utf8(value);
}

std::filesystem::path temp_folder() {
  std::wstring folder = read_growing([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();  // keep "C:\"
  return folder.empty() ? std::filesystem::path(L"C:\\Windows\\Temp") : std::filesystem::path(folder);
}

std::filesystem::path user_data_base() { return known_folder(FOLDERID_LocalAppData); }

std::filesystem::path user_config_base() { return known_folder(FOLDERID_RoamingAppData); }

std::optional<std::string> computer_name() {
  if (auto name = environment_variable("COMPUTERNAME")) return name;
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &size)) return std::nullopt;
  return to_utf8(std::wstring_view(name, size));
}

std::uint32_t process_id() { return ::GetCurrentProcessId(); }

std::filesystem::path program_folder() {
  const std::string exe = executable_path();
  if (exe.empty()) return {};
  return std::filesystem::path(to_wide(exe)).parent_path();
}

std::string executable_path() {
  const std::wstring path = read_growing([](wchar_t* buffer, DWORD size) -> DWORD {
    const DWORD got = ::GetModuleFileNameW(nullptr, buffer, size);
    // A full buffer means the name was cut: ask for a bigger one.
    return got == size ? size : got;
  });
  return to_utf8(path);
}

// Split by the rules the runtime splits `argv` by.
std::vector<std::string> program_arguments(int, char**) {
  return split_windows_command_line(to_utf8(::GetCommandLineW()));
}

}  // namespace wendloft::platform
