// The session's private folder on Windows: "Wendloft" in the user's own
// temporary folder, made with the owner-only DACL. One that is not a real
// folder (a link or junction could point anywhere) or that another user owns
// is refused.
#include "platform/runtime_folder.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_user_sid.hpp"

namespace wendloft::platform {

namespace {

std::string owner_of(const std::filesystem::path& folder) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
    return {};
  wchar_t* text = nullptr;
  std::string sid;
  if (::ConvertSidToStringSidW(owner, &text)) {
    sid = win32::to_utf8(text);
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return sid;
}

}  // namespace

std::expected<std::filesystem::path, std::string> runtime_folder() {
  const std::filesystem::path folder = temp_folder() / "Wendloft";
  if (auto made = create_private_folder(folder); !made) return std::unexpected(made.error());
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected("GetFileAttributesW: " + win32::last_error_text());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return std::unexpected("not a directory");
  if (owner_of(folder) != win32::user_sid_of_process(::GetCurrentProcess())) return std::unexpected("owned by another user");
  return folder;
}

}  // namespace wendloft::platform
