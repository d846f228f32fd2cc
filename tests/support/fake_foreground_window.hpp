#pragma once
// A scriptable window system: one foreground window with the answers a test
// sets, GetWindowTextW's cut at the buffer size, and a count of every query.
#include "platform/foreground_window.hpp"

namespace wendloft::test {

class FakeWindowSystem : public platform::WindowSystem {
 public:
  std::optional<platform::WindowHandle> foreground = 0x2a;
  bool iconic = false;
  std::expected<std::u16string, platform::WindowError> title = std::u16string(u"Untitled");
  std::expected<platform::DesktopRect, platform::WindowError> frame_bounds = platform::DesktopRect{10, 20, 810, 620};
  std::expected<platform::DesktopRect, platform::WindowError> rect = platform::DesktopRect{2, 12, 818, 628};
  std::optional<std::uint32_t> process_id = 4242u;

  int queries = 0;             // every call
  std::size_t last_buffer = 0;  // buffer size of the last title read

  std::optional<platform::WindowHandle> foreground_window() override;
  bool is_iconic(platform::WindowHandle window) override;
  std::expected<std::u16string, platform::WindowError> window_text(platform::WindowHandle window,
                                                                  std::size_t buffer_units) override;
  std::expected<platform::DesktopRect, platform::WindowError> extended_frame_bounds(
      platform::WindowHandle window) override;
  std::expected<platform::DesktopRect, platform::WindowError> window_rect(platform::WindowHandle window) override;
  std::optional<std::uint32_t> window_process_id(platform::WindowHandle window) override;
};

}  // namespace wendloft::test
