#pragma once
// The settings window of this session, as other runs of the program find it:
// the top-level window titled "Wendloft" whose process runs an executable of
// the same file stem as this one.
#include <optional>
#include <string_view>

#include "platform/process_image.hpp"
#include "platform/top_level_windows.hpp"

namespace wendloft {

inline constexpr std::string_view SETTINGS_WINDOW_TITLE = "Wendloft";

// The first such window, or nothing (also when this executable's own path or
// stem cannot be had, or a window's process cannot be told).
std::optional<platform::WindowHandle> find_running_window(platform::TopLevelWindows& windows,
                                                          platform::ProcessImages& images,
                                                          std::string_view own_executable_path);

}  // namespace wendloft
