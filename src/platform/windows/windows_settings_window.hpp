#pragma once
// The Windows settings window with the WebView2 environment it is given how
// to make (the loader's, or a stand-in's).
#include <memory>

#include "platform/settings_window.hpp"
#include "platform/windows/windows_web_view.hpp"

namespace wendloft::platform::win32 {

// `start` null: the loader's, looked up when the web view is asked for.
std::unique_ptr<SettingsWindowSystem> open_win32_settings_window(EnvironmentStarter start);

}  // namespace wendloft::platform::win32
