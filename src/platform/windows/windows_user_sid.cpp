#include "platform/windows/windows_user_sid.hpp"

#include <sddl.h>

#include "platform/local_pipe.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform::win32 {

std::string user_sid_of_process(HANDLE process) {
  HANDLE token = nullptr;
  if (::OpenProcessToken(process, TOKEN_QUERY, &token) == FALSE) return {};
  // TOKEN_USER with a SID of at most 68 bytes fits.
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  const bool read = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != FALSE;
  ::CloseHandle(token);
  if (!read) return {};
  wchar_t* text = nullptr;
  if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text) == FALSE) return {};
  std::string sid = to_utf8(text);
  ::LocalFree(text);
  return sid;
}

std::string user_sid_of_process_id(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  std::string sid = user_sid_of_process(process);
  ::CloseHandle(process);
  return sid;
}

}  // namespace wendloft::platform::win32

namespace wendloft::platform {

std::string process_user_sid() { return win32::user_sid_of_process(::GetCurrentProcess()); }

}  // namespace wendloft::platform
