#include "core/modelsync/model_file.hpp"

#include <mutex>
#include <optional>
#include <system_error>

#include "core/files/data_folder.hpp"
#include "platform/environment.hpp"

namespace wendloft {

std::filesystem::path model_file_path(SessionHost& host, ModelSlot slot, const std::filesystem::path& program_folder) {
  std::optional<Installed> installed;
  {
    std::lock_guard lock(host.state_lock());
    const auto& models = host.state().models;
    if (auto found = models.find(std::string(SLOT_IDS[static_cast<std::size_t>(slot)])); found != models.end())
      installed = found->second;
  }
  if (installed && !installed->file.empty()) {
    if (auto path = installed_model_path(data_folder() / "models", *installed)) {
      std::error_code error;
      if (std::filesystem::is_regular_file(*path, error)) return *path;
    }
  }
  return default_model_path(slot, program_folder);
}

std::filesystem::path model_file_path(SessionHost& host, ModelSlot slot) {
  return model_file_path(host, slot, platform::program_folder());
}

}  // namespace wendloft
