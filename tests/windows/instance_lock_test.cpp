#include <windows.h>

#include <gtest/gtest.h>

#include "platform/instance_lock.hpp"

namespace wendloft::platform {
namespace {

bool mutex_exists(const wchar_t* name) {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
  if (mutex == nullptr) return false;
  ::CloseHandle(mutex);
  return true;
}

TEST(WindowsInstanceLock, TheLockIsTheSessionsNamedMutexHeldByOneAtATime) {
  EXPECT_FALSE(mutex_exists(L"Local\\TessarnAgent"));
  auto first = take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first->outcome, InstanceLockOutcome::taken);
  EXPECT_TRUE(mutex_exists(L"Local\\TessarnAgent"));

  auto second = take_instance_lock("TessarnAgent.lock");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->outcome, InstanceLockOutcome::held_elsewhere);
  EXPECT_EQ(second->lock, nullptr);
  EXPECT_EQ(take_instance_lock("TessarnSettings.lock")->outcome, InstanceLockOutcome::taken);

  first->lock.reset();
  EXPECT_FALSE(mutex_exists(L"Local\\TessarnAgent"));
  EXPECT_EQ(take_instance_lock("TessarnAgent.lock")->outcome, InstanceLockOutcome::taken);
}

// What the hand-off runs wait for: a holder that ends without letting go.
TEST(WindowsInstanceLock, AnotherProcessHoldingTheMutexMeansHeldElsewhereUntilItEnds) {
  wchar_t exe[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(exe) + L"\" --gtest_filter=WindowsInstanceLockChild.*";
  ::SetEnvironmentVariableW(L"WENDLOFT_TEST_HOLD_LOCK", L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(::CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  ::SetEnvironmentVariableW(L"WENDLOFT_TEST_HOLD_LOCK", nullptr);
  // The child takes the lock, then waits to be ended.
  for (int i = 0; i < 1000 && !mutex_exists(L"Local\\TessarnSettings"); ++i) ::Sleep(10);
  EXPECT_EQ(take_instance_lock("TessarnSettings.lock")->outcome, InstanceLockOutcome::held_elsewhere);
  ::TerminateProcess(child.hProcess, 0);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  EXPECT_EQ(take_instance_lock("TessarnSettings.lock")->outcome, InstanceLockOutcome::taken);
}

TEST(WindowsInstanceLockChild, HoldTheSettingsLock) {
  if (::GetEnvironmentVariableW(L"WENDLOFT_TEST_HOLD_LOCK", nullptr, 0) == 0) GTEST_SKIP() << "run by its parent";
  auto held = take_instance_lock("TessarnSettings.lock");
  ASSERT_EQ(held->outcome, InstanceLockOutcome::taken);
  ::Sleep(INFINITE);
}

}  // namespace
}  // namespace wendloft::platform
