#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/environment.hpp"
#include "platform/stop_signals.hpp"
#include "platform/utf8_path.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::platform {
namespace {

namespace fs = std::filesystem;

wchar_t exit_note[MAX_PATH] = {};

// The child side: an exit handler that would leave a note, then the end.
TEST(WindowsEndProcessChild, EndNow) {
  if (::GetEnvironmentVariableW(L"WENDLOFT_TEST_EXIT_NOTE", exit_note, MAX_PATH) == 0) GTEST_SKIP() << "run by its parent";
  std::atexit([] { std::ofstream(fs::path(exit_note)) << "exit handlers ran"; });
  block_stop_signals();
  end_process_now(7);
}

TEST(WindowsEndProcess, TheProcessEndsWithTheCodeAndNoExitHandlerRuns) {
  test::TempFolder folder;
  const fs::path note = folder / "note.txt";
  ::SetEnvironmentVariableW(L"WENDLOFT_TEST_EXIT_NOTE", note.c_str());
  const std::wstring exe = platform::path_from_utf8(executable_path()).native();
  std::wstring line = L"\"" + exe + L"\" --gtest_filter=WindowsEndProcessChild.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const bool started = ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &child);
  ::SetEnvironmentVariableW(L"WENDLOFT_TEST_EXIT_NOTE", nullptr);
  ASSERT_TRUE(started);
  ASSERT_EQ(::WaitForSingleObject(child.hProcess, 30'000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(fs::exists(note));
}

}  // namespace
}  // namespace wendloft::platform
