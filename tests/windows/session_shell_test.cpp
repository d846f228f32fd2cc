// Session notifications on the agent window and the shell's open verb, on a
// real Win32 window and the system's file associations.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/session_events.hpp"
#include "platform/shell.hpp"
#include "platform/windows/windows_message_window.hpp"  // <windows.h> after the platform's names
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

TEST(WindowsSessionEvents, TheDisplayStateSettingReadsAsThePlatformsGuid) {
  std::vector<platform::PowerBroadcastSetting> seen;
  auto window = platform::create_message_window([&](const platform::WindowMessage& message) -> std::intptr_t {
    if (message.message == WM_POWERBROADCAST && message.wparam == PBT_POWERSETTINGCHANGE)
      seen.push_back(*reinterpret_cast<const platform::PowerBroadcastSetting*>(message.lparam));
    return 1;
  });
  ASSERT_NE(platform::win32::native_window(*window), nullptr);
  auto events = platform::register_session_events(*window);
  ASSERT_TRUE(events);

  // What the system sends for a display that went off: {6FE69556-704A-47A0-8F24-C28D936FDA47}, state 0.
  POWERBROADCAST_SETTING off{{0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}},
                             sizeof(DWORD), {0}};
  EXPECT_EQ(::SendMessageW(platform::win32::native_window(*window), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                           reinterpret_cast<LPARAM>(&off)),
            1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].setting, platform::GUID_CONSOLE_DISPLAY_STATE);
  EXPECT_EQ(seen[0].data_length, sizeof(DWORD));
  EXPECT_EQ(seen[0].data[0], 0);
  events.reset();  // unregisters while the window still stands
}

TEST(WindowsShellOpener, OpensAFileWithItsAssociatedProgram) {
  test::TempFolder folder;
  // A non-ASCII name: the target travels as UTF-8 and reaches the shell intact.
  const std::filesystem::path script = folder.path() / std::filesystem::path(u8"öffne.bat");
  const std::filesystem::path marker = folder.path() / "opened.txt";
  {
    std::ofstream out(script);
    out << "@echo opened> \"" << marker.string() << "\"\r\n";
  }
  const std::u8string target = script.u8string();
  platform::open_shell_opener()->open(std::string(target.begin(), target.end()));
  // The opener does not wait: the associated program writes the marker in its own time.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace wendloft
