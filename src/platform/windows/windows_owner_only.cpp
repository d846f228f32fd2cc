#include "platform/windows/windows_owner_only.hpp"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform::win32 {

std::expected<std::wstring, std::string> process_user_sid_text() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return std::unexpected("OpenProcessToken: " + last_error_text());
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool read = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  const DWORD read_error = ::GetLastError();
  ::CloseHandle(token);
  if (!read) return std::unexpected("GetTokenInformation: " + error_text(read_error));
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return std::unexpected("ConvertSidToStringSidW: " + last_error_text());
  std::wstring sid(text);
  ::LocalFree(text);
  return sid;
}

std::expected<OwnerOnlyAccess, std::string> owner_only_access() {
  auto sid = process_user_sid_text();
  if (!sid) return std::unexpected(sid.error());
  // P: inherited entries from the parent no longer apply; OICI: files and
  // folders below inherit the same two entries.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + *sid + L")";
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
