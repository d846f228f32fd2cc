#include "core/token/device_token.hpp"

#include <system_error>

#include "core/files/data_folder.hpp"
#include "core/files/whole_file.hpp"
#include "core/log/log.hpp"
#include "core/text/unicode.hpp"
#include "platform/files.hpp"

namespace wendloft {

namespace {
// A key that other users can reach is the one failure worth a line: the user must
// sign in again, and the key needs its access fixed before a new seal can be made.
void log_refused_key(const platform::ProtectionError& error) {
  if (error.key_refused) log_line("token-key-refused reason=" + log_text(error.text));
}
}  // namespace

bool store_device_token(platform::DataProtection& protection, const std::optional<std::string>& token) {
  const auto folder = data_folder();
  if (!token) {
    std::error_code error;
    return std::filesystem::remove(folder / TOKEN_FILE, error) && !error;
  }
  const auto blob = protection.protect(*token, TOKEN_ENTROPY);
  if (!blob) {
    log_refused_key(blob.error());
    return false;
  }
  return platform::write_file_atomically(folder / TOKEN_FILE, folder / TOKEN_TEMPORARY_FILE, *blob).has_value();
}

std::optional<std::string> read_device_token(platform::DataProtection& protection) {
  const auto blob = read_whole_file(data_folder() / TOKEN_FILE);
  if (!blob) return std::nullopt;
  auto plaintext = protection.unprotect(*blob, TOKEN_ENTROPY);
  if (!plaintext) log_refused_key(plaintext.error());
  if (!plaintext || !unicode::is_valid_utf8(*plaintext)) return std::nullopt;
  return std::move(*plaintext);
}

}  // namespace wendloft
