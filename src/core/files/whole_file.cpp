#include "core/files/whole_file.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace wendloft {

std::expected<std::string, FileReadError> read_whole_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::unexpected(FileReadError::missing);
  if (error || status.type() != std::filesystem::file_type::regular) return std::unexpected(FileReadError::unreadable);
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(FileReadError::unreadable);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::unexpected(FileReadError::unreadable);
  return bytes;
}

}  // namespace wendloft
