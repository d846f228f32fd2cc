#include "support/owner_only_windows.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/local_pipe.hpp"
#include "platform/utf8_path.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::test {
namespace {

// Whom the DACL lets in, as SID strings; empty when it cannot be read.
std::vector<std::wstring> allowed_by(const std::filesystem::path& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::vector<std::wstring> allowed;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
    return allowed;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    wchar_t* sid = nullptr;
    ::ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &sid);
    allowed.emplace_back(sid);
    ::LocalFree(sid);
  }
  ::LocalFree(descriptor);
  return allowed;
}

}  // namespace

::testing::AssertionResult is_owner_only(const std::filesystem::path& path) {
  const std::vector<std::wstring> allowed = allowed_by(path);
  const std::string name = platform::path_to_utf8(path);
  if (std::ranges::find(allowed, platform::win32::to_wide(platform::process_user_sid())) == allowed.end())
    return ::testing::AssertionFailure() << name << " does not let its user in";
  for (const wchar_t* other : {L"S-1-1-0", L"S-1-5-11", L"S-1-5-32-545"}) {
    if (std::ranges::find(allowed, std::wstring(other)) != allowed.end())
      return ::testing::AssertionFailure() << name << " lets " << platform::win32::to_utf8(other) << " in";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wendloft::test
