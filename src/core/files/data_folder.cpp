#include "core/files/data_folder.hpp"

#include <mutex>
#include <set>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {

// An empty or relative LOCALAPPDATA counts as unset: the data would land in
// whatever folder the process runs in.
std::filesystem::path data_folder_base() {
  if (auto local = platform::environment_variable("LOCALAPPDATA")) {
    if (std::filesystem::path folder = platform::path_from_utf8(*local); folder.is_absolute()) return folder;
  }
  if (auto base = platform::user_data_base(); !base.empty()) return base;
  return platform::temp_folder();
}

namespace {
bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}
// A folder made by an older version, or under a loose umask, is tightened the
// first time this process uses it; no other user may swap or read its files.
const std::filesystem::path& tightened_once(const std::filesystem::path& folder) {
  static std::mutex lock;
  static std::set<std::filesystem::path> tightened;
  const std::lock_guard guard(lock);
  if (tightened.insert(folder).second) (void)platform::make_folder_private(folder);
  return folder;
}
}  // namespace

std::filesystem::path data_folder() {
  const std::filesystem::path base = data_folder_base();
  const std::filesystem::path current = base / "Wendloft";
  if (entry_exists(current)) {
    (void)platform::create_private_folder(current);
    return tightened_once(current);
  }
  if (const auto old = base / "Tessarn"; entry_exists(old)) return tightened_once(old);
  (void)platform::create_private_folder(current);
  return tightened_once(current);
}

}  // namespace wendloft
