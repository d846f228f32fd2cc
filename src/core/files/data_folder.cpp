#include "core/files/data_folder.hpp"

#include <system_error>

#include "platform/environment.hpp"

namespace wendloft {

namespace {
std::filesystem::path data_base() {
  if (auto local = platform::environment_variable("LOCALAPPDATA")) return *local;
  if (auto base = platform::user_data_base(); !base.empty()) return base;
  return platform::temp_folder();
}

bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}
}  // namespace

std::filesystem::path data_folder() {
  const std::filesystem::path base = data_base();
  const std::filesystem::path current = base / "Wendloft";
  std::error_code ignored;
  if (entry_exists(current)) {
    std::filesystem::create_directories(current, ignored);
    return current;
  }
  if (const auto old = base / "Tessarn"; entry_exists(old)) return old;
  std::filesystem::create_directories(current, ignored);
  return current;
}

}  // namespace wendloft
