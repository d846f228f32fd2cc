#include "core/log/log.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/files/data_folder.hpp"
#include "core/text/unicode.hpp"
#include "core/time/unix_time.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"

namespace wendloft {

namespace {
std::mutex& log_lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void log_line(std::string_view message) {
  const std::lock_guard guard(log_lock());
  const std::filesystem::path path = data_folder() / "wendloft.log";
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > LOG_ROTATE_BYTES) {
    std::filesystem::rename(path, std::filesystem::path(path).replace_filename("wendloft.log.1"), error);
  }
  (void)platform::append_to_file(path,
                                 fmt::format("{} [{}] {}\n", format_utc_ms(now_unix_ms()), platform::process_id(), message));
}

void log_line_owned(std::string message) { log_line(message); }

std::string log_text(std::string_view outside_text) {
  std::string safe;
  safe.reserve(outside_text.size());
  for (std::size_t offset = 0; offset < outside_text.size();) {
    const auto scalar = unicode::decode_at(outside_text, offset);
    const std::string_view bytes = outside_text.substr(offset, scalar.length);
    offset += scalar.length;
    if (bytes == "\\") {
      safe += "\\\\";
    } else if (!scalar.valid || unicode::must_escape(scalar.code_point)) {
      for (const char byte : bytes) safe += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
    } else {
      safe += bytes;
    }
  }
  return safe;
}

}  // namespace wendloft
