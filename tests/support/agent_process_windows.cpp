#include "support/agent_process_windows.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include <filesystem>
#include <thread>

#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"
#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::test {

namespace {

using platform::win32::Handle;
using platform::win32::to_utf8;
using platform::win32::to_wide;

DWORD process_of(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

HWND find_agent_window(int pid) {
  for (HWND window = nullptr; (window = ::FindWindowExW(nullptr, window, L"TessarnAgent", nullptr)) != nullptr;)
    if (process_of(window) == static_cast<DWORD>(pid)) return window;
  return nullptr;
}

struct BoxSearch {
  DWORD pid;
  std::wstring caption;
  std::vector<std::uintptr_t> found;
};

BOOL CALLBACK collect_box(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<BoxSearch*>(search_address);
  wchar_t type[16] = {};
  ::GetClassNameW(window, type, 16);
  std::wstring title(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(::GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  if (std::wstring_view(type) == L"#32770" && title == search.caption && process_of(window) == search.pid)
    search.found.push_back(reinterpret_cast<std::uintptr_t>(window));
  return TRUE;
}

// GetThreadDescription, which Windows 10 1607 and later have.
using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PWSTR* description);

std::string description_of(HANDLE thread) {
  static const auto get_description = reinterpret_cast<GetThreadDescriptionFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR text = nullptr;
  if (get_description == nullptr || FAILED(get_description(thread, &text)) || text == nullptr) return "";
  std::string name = to_utf8(text);
  ::LocalFree(text);
  return name;
}

}  // namespace

std::uintptr_t agent_window(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const HWND window = find_agent_window(pid)) return reinterpret_cast<std::uintptr_t>(window);
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool post_stop_signal(int pid, std::uint32_t console_event) {
  static const UINT stop_message = ::RegisterWindowMessageW(L"WendloftStopSignal");
  const auto window = reinterpret_cast<HWND>(agent_window(pid));
  return window != nullptr && ::PostMessageW(window, stop_message, console_event, 0) != FALSE;
}

std::string program_beside_this_one(std::string_view name) {
  return platform::path_to_utf8(platform::program_folder() / platform::path_from_utf8(name));
}

std::vector<ThreadFigures> thread_figures(int pid) {
  std::vector<ThreadFigures> figures;
  const Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.open()) return figures;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != static_cast<DWORD>(pid)) continue;
    const Handle thread(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    if (!thread.open()) continue;  // it ended meanwhile
    figures.push_back({description_of(thread.get()), ::GetThreadPriority(thread.get())});
  }
  return figures;
}

std::uint32_t priority_class(int pid) {
  const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  return process.open() ? ::GetPriorityClass(process.get()) : 0;
}

std::vector<std::uintptr_t> message_boxes(int pid, std::string_view caption) {
  BoxSearch search{static_cast<DWORD>(pid), to_wide(caption), {}};
  ::EnumWindows(&collect_box, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool wait_for_message_boxes(int pid, std::string_view caption, std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (message_boxes(pid, caption).size() != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void press(std::uintptr_t box, std::uint32_t button) {
  ::PostMessageW(reinterpret_cast<HWND>(box), WM_COMMAND, button, 0);
}

}  // namespace wendloft::test
