#include "platform/windows/windows_owner_only.hpp"

#include <aclapi.h>
#include <sddl.h>

#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_user_sid.hpp"

namespace wendloft::platform::win32 {

std::expected<OwnerOnlyAccess, std::string> owner_only_access() {
  const std::string sid = user_sid_of_process(::GetCurrentProcess());
  if (sid.empty()) return std::unexpected("no user SID: " + last_error_text());
  // P: inherited entries from the parent no longer apply; OICI: files and
  // folders below inherit the same two entries.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + to_wide(sid) + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return std::unexpected("ConvertStringSecurityDescriptorToSecurityDescriptorW: " + last_error_text());
  OwnerOnlyAccess access;
  access.descriptor_.reset(descriptor);
  access.attributes_ = {sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  return access;
}

PACL OwnerOnlyAccess::dacl() const {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ::GetSecurityDescriptorDacl(descriptor_.get(), &present, &dacl, &defaulted);
  return dacl;
}

namespace {
constexpr SECURITY_INFORMATION kProtectedDacl = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
}  // namespace

std::expected<void, std::string> OwnerOnlyAccess::apply(const wchar_t* path) const {
  const DWORD result = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path), SE_FILE_OBJECT, kProtectedDacl, nullptr,
                                               nullptr, dacl(), nullptr);
  if (result != ERROR_SUCCESS) return std::unexpected("SetNamedSecurityInfoW: " + error_text(result));
  return {};
}

}  // namespace wendloft::platform::win32
