// Instance locks on Windows: a named mutex in the session's namespace, created
// owned ("TessarnAgent.lock" is the mutex "Local\TessarnAgent"). A mutex that
// already exists means another process of the session holds it. The handle is
// not inherited, so no child process keeps the lock alive; the system lets go
// of it when the process ends.
#include "platform/instance_lock.hpp"

#include <windows.h>

#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

class MutexInstanceLock final : public InstanceLock {
 public:
  explicit MutexInstanceLock(win32::Handle mutex) : mutex_(std::move(mutex)) {}
  ~MutexInstanceLock() override { ::ReleaseMutex(mutex_.get()); }

 private:
  win32::Handle mutex_;
};

std::wstring mutex_name(std::string_view lock_name) {
  constexpr std::string_view kLockEnding = ".lock";
  if (lock_name.ends_with(kLockEnding)) lock_name.remove_suffix(kLockEnding.size());
  return L"Local\\" + win32::to_wide(lock_name);
}

}  // namespace

std::expected<InstanceLockResult, std::string> take_instance_lock(std::string_view name) {
  const std::wstring mutex = mutex_name(name);
  win32::Handle handle(::CreateMutexW(nullptr, TRUE, mutex.c_str()));
  if (!handle.open()) return std::unexpected("CreateMutexW: " + win32::last_error_text());
  if (::GetLastError() == ERROR_ALREADY_EXISTS) return InstanceLockResult{InstanceLockOutcome::held_elsewhere, nullptr};
  return InstanceLockResult{InstanceLockOutcome::taken, std::make_unique<MutexInstanceLock>(std::move(handle))};
}

}  // namespace wendloft::platform
