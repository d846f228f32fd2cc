// Sealing through Windows data protection in the user's scope: CryptProtectData
// with the entropy as its second secret, never a prompt. The opened secret is
// wiped from the system's buffer before it is freed.
#include "platform/data_protection.hpp"

#include <windows.h>
#include <dpapi.h>

#include <climits>

#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

// A blob over the caller's bytes; never a null pointer, which the system
// refuses even for no bytes.
DATA_BLOB blob_of(std::string_view bytes) {
  static char nothing = 0;
  char* data = bytes.empty() ? &nothing : const_cast<char*>(bytes.data());
  return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(data)};
}

ProtectionError failed(const char* call) { return {std::string(call) + ": " + win32::last_error_text()}; }

// Takes the system's output blob, wiping it first when it held a secret.
std::string take(DATA_BLOB& out, bool secret) {
  std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
  if (secret) ::SecureZeroMemory(out.pbData, out.cbData);
  ::LocalFree(out.pbData);
  return bytes;
}

// One data-protection call on `input`; `call` gets the input, the entropy
// (none when empty) and the output blob, and returns the system's BOOL.
template <typename Call>
std::expected<std::string, ProtectionError> crypt(const char* name, std::string_view input, std::string_view entropy,
                                                  bool secret_out, Call call) {
  if (input.size() > UINT_MAX || entropy.size() > UINT_MAX) return std::unexpected(ProtectionError{"too large"});
  DATA_BLOB in = blob_of(input);
  DATA_BLOB extra = blob_of(entropy);
  DATA_BLOB out{};
  if (!call(&in, entropy.empty() ? nullptr : &extra, &out)) return std::unexpected(failed(name));
  return take(out, secret_out);
}

class WindowsDataProtection final : public DataProtection {
 public:
  std::expected<std::string, ProtectionError> protect(std::string_view plaintext, std::string_view entropy) override {
    return crypt("CryptProtectData", plaintext, entropy, false, [](DATA_BLOB* in, DATA_BLOB* extra, DATA_BLOB* out) {
      return ::CryptProtectData(in, nullptr, extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
  }

  std::expected<std::string, ProtectionError> unprotect(std::string_view blob, std::string_view entropy) override {
    return crypt("CryptUnprotectData", blob, entropy, true, [](DATA_BLOB* in, DATA_BLOB* extra, DATA_BLOB* out) {
      return ::CryptUnprotectData(in, nullptr, extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
  }
};

}  // namespace

DataProtection& system_data_protection() {
  static WindowsDataProtection protection;
  return protection;
}

}  // namespace wendloft::platform
