#include "core/token/device_token.hpp"

#include <system_error>

#include "core/files/data_folder.hpp"
#include "core/files/whole_file.hpp"
#include "core/text/unicode.hpp"
#include "platform/files.hpp"

namespace wendloft {

bool store_device_token(platform::DataProtection& protection, const std::optional<std::string>& token) {
  const auto folder = data_folder();
  if (!token) {
    std::error_code error;
    return std::filesystem::remove(folder / TOKEN_FILE, error) && !error;
  }
  const auto blob = protection.protect(*token, TOKEN_ENTROPY);
  if (!blob) return false;
  return platform::write_file_atomically(folder / TOKEN_FILE, folder / TOKEN_TEMPORARY_FILE, *blob).has_value();
}

std::optional<std::string> read_device_token(platform::DataProtection& protection) {
  const auto blob = read_whole_file(data_folder() / TOKEN_FILE);
  if (!blob) return std::nullopt;
  auto plaintext = protection.unprotect(*blob, TOKEN_ENTROPY);
  if (!plaintext || !unicode::is_valid_utf8(*plaintext)) return std::nullopt;
  return std::move(*plaintext);
}

}  // namespace wendloft
