#include <windows.h>

#include <gtest/gtest.h>

#include <future>

#include "platform/threads.hpp"

namespace wendloft::platform {
namespace {

struct SeenByTheThread {
  std::wstring name;
  int priority = 0;
};

std::wstring this_thread_description() {
  using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto get = reinterpret_cast<GetThreadDescriptionFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (get == nullptr) return L"(no GetThreadDescription)";
  PWSTR text = nullptr;
  if (FAILED(get(::GetCurrentThread(), &text))) return L"(failed)";
  std::wstring name(text);
  ::LocalFree(text);
  return name;
}

SeenByTheThread run_on_named_thread(const char* name, ThreadPriority priority) {
  std::promise<SeenByTheThread> seen;
  auto result = seen.get_future();
  EXPECT_TRUE(start_named_thread(name, priority, [&seen] {
    seen.set_value({this_thread_description(), ::GetThreadPriority(::GetCurrentThread())});
  }));
  return result.get();
}

TEST(WindowsThreads, ThreadsCarryTheirNamesAndBackgroundWorkRunsLowest) {
  const SeenByTheThread scan = run_on_named_thread("scan", ThreadPriority::background);
  EXPECT_EQ(scan.name, L"scan");
  EXPECT_EQ(scan.priority, THREAD_PRIORITY_LOWEST);
  const SeenByTheThread pipe = run_on_named_thread("pipe", ThreadPriority::normal);
  EXPECT_EQ(pipe.name, L"pipe");
  EXPECT_EQ(pipe.priority, THREAD_PRIORITY_NORMAL);
}

}  // namespace
}  // namespace wendloft::platform
