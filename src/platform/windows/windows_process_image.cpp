// Another process's executable through QueryFullProcessImageNameW, with the
// limited query right that even elevated processes grant.
#include "platform/process_image.hpp"

#include <windows.h>

#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

class WindowsProcessImages final : public ProcessImages {
 public:
  std::optional<std::string> image_path(std::uint32_t process_id) override {
    win32::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.open()) return std::nullopt;
    wchar_t path[1024] = {};
    DWORD size = 1024;
    if (!::QueryFullProcessImageNameW(process.get(), 0, path, &size)) return std::nullopt;
    return win32::to_utf8(std::wstring_view(path, size));
  }
};

}  // namespace

ProcessImages& system_process_images() {
  static WindowsProcessImages images;
  return images;
}

}  // namespace wendloft::platform
