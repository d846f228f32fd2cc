#include "support/fake_foreground_window.hpp"

namespace wendloft::test {

namespace {
platform::WindowError stale() { return platform::WindowError{"invalid window handle"}; }
}  // namespace

std::optional<platform::WindowHandle> FakeWindowSystem::foreground_window() {
  ++queries;
  return foreground;
}

bool FakeWindowSystem::is_iconic(platform::WindowHandle window) {
  ++queries;
  return window == foreground && iconic;
}

std::expected<std::u16string, platform::WindowError> FakeWindowSystem::window_text(platform::WindowHandle window,
                                                                                  std::size_t buffer_units) {
  ++queries;
  last_buffer = buffer_units;
  if (window != foreground) return std::unexpected(stale());
  if (!title) return title;
  return title->substr(0, buffer_units == 0 ? 0 : buffer_units - 1);
}

std::expected<platform::DesktopRect, platform::WindowError> FakeWindowSystem::extended_frame_bounds(
    platform::WindowHandle window) {
  ++queries;
  if (window != foreground) return std::unexpected(stale());
  return frame_bounds;
}

std::expected<platform::DesktopRect, platform::WindowError> FakeWindowSystem::window_rect(
    platform::WindowHandle window) {
  ++queries;
  if (window != foreground) return std::unexpected(stale());
  return rect;
}

std::optional<std::uint32_t> FakeWindowSystem::window_process_id(platform::WindowHandle window) {
  ++queries;
  if (window != foreground) return std::nullopt;
  return process_id;
}

}  // namespace wendloft::test
