#pragma once
// The Windows Runtime as the backends reach it: the functions of combase.dll
// looked up at run time (a system without them has no Windows Runtime),
// joining the multithreaded apartment, HSTRING text and activation factories.
#include <windows.h>
#include <hstring.h>
#include <inspectable.h>
#include <wrl/client.h>

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace wendloft::platform::win32 {

using Microsoft::WRL::ComPtr;

// A failed Windows Runtime call: its HRESULT and the system's text for it.
struct WinRtError {
  HRESULT code = E_FAIL;
  std::string message;
};

WinRtError winrt_error(HRESULT code);

// Joins the calling thread to the multithreaded apartment for the scope's
// life; a thread already in another apartment stays there (the calls work in
// either).
class ApartmentScope {
 public:
  ApartmentScope();
  ~ApartmentScope();
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;

 private:
  bool joined_ = false;
};

// Joins the multithreaded apartment for the rest of the thread's life; a
// failure is ignored.
void join_multithreaded_apartment();

// An owned HSTRING.
class HString {
 public:
  HString() = default;
  static std::expected<HString, WinRtError> create(std::wstring_view text);
  ~HString();
  HString(HString&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  HString& operator=(HString&& other) noexcept;

  HSTRING get() const { return value_; }
  // For out-parameters: the slot to fill (empties this string first).
  HSTRING* put();
  std::u16string text() const;
  std::string utf8() const;  // unpaired surrogates become U+FFFD

 private:
  HSTRING value_ = nullptr;
};

// Fills `factory` with the activation factory of a runtime class, asked for
// the interface `iid`.
HRESULT get_activation_factory(std::wstring_view class_name, const IID& iid, void** factory);

template <typename Interface>
std::expected<ComPtr<Interface>, WinRtError> activation_factory(std::wstring_view class_name, const IID& iid) {
  ComPtr<Interface> factory;
  const HRESULT result = get_activation_factory(class_name, iid, reinterpret_cast<void**>(factory.GetAddressOf()));
  if (FAILED(result)) return std::unexpected(winrt_error(result));
  if (!factory) return std::unexpected(winrt_error(E_NOINTERFACE));
  return factory;
}

}  // namespace wendloft::platform::win32
