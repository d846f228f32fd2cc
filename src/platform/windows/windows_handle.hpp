#pragma once
// An owned kernel handle, closed when it goes. Both of the system's "no handle"
// values (NULL and INVALID_HANDLE_VALUE) count as none.
#include <windows.h>

#include <utility>

namespace wendloft::platform::win32 {

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool open() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  // Hands the handle over to the caller, who closes it.
  HANDLE release() { return std::exchange(handle_, nullptr); }
  // False with the last error set when closing fails.
  bool close() { return !open() || ::CloseHandle(std::exchange(handle_, nullptr)); }

 private:
  HANDLE handle_;
};

}  // namespace wendloft::platform::win32
