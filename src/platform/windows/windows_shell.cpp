// The desktop's "open" verb through ShellExecuteW, with COM ready on the
// calling thread as the shell's handlers may need it.
#include "platform/shell.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

class ShellExecuteOpener final : public ShellOpener {
 public:
  void open(const std::string& target) override {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ::ShellExecuteW(nullptr, L"open", win32::to_wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) ::CoUninitialize();
  }
};

}  // namespace

std::unique_ptr<ShellOpener> open_shell_opener() { return std::make_unique<ShellExecuteOpener>(); }

}  // namespace wendloft::platform
