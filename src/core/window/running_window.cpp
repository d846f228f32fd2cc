#include "core/window/running_window.hpp"

#include "core/browser/process_identity.hpp"

namespace wendloft {

std::optional<platform::WindowHandle> find_running_window(platform::TopLevelWindows& windows,
                                                          platform::ProcessImages& images,
                                                          std::string_view own_executable_path) {
  const std::optional<std::string> own_stem = image_path_stem(own_executable_path);
  if (own_executable_path.empty() || !own_stem) return std::nullopt;
  for (const platform::TitledWindow& window : windows.find_titled(SETTINGS_WINDOW_TITLE)) {
    if (!window.process_id) continue;
    if (process_image_stem(images, *window.process_id) == own_stem) return window.handle;
  }
  return std::nullopt;
}

}  // namespace wendloft
