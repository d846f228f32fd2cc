#include "platform/windows/windows_hresult.hpp"

#include <cstdio>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform::win32 {

std::string hresult_text(HRESULT result) {
  wchar_t* message = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring_view text = length > 0 ? std::wstring_view(message, length) : std::wstring_view();
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
    text.remove_suffix(1);
  std::string wording = text.empty() ? std::string("unknown error") : to_utf8(text);
  if (message != nullptr) LocalFree(message);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(result)));
  return wording + " (" + code + ")";
}

}  // namespace wendloft::platform::win32
