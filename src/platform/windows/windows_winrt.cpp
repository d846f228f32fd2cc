// combase.dll's Windows Runtime functions, looked up once at run time.
#include "platform/windows/windows_winrt.hpp"

#include <roapi.h>

#include "platform/windows/windows_hresult.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform::win32 {

namespace {

struct Combase {
  HRESULT(WINAPI* initialize)(RO_INIT_TYPE) = nullptr;
  void(WINAPI* uninitialize)() = nullptr;
  HRESULT(WINAPI* get_activation_factory)(HSTRING, REFIID, void**) = nullptr;
  HRESULT(WINAPI* create_string)(const WCHAR*, UINT32, HSTRING*) = nullptr;
  HRESULT(WINAPI* delete_string)(HSTRING) = nullptr;
  const WCHAR*(WINAPI* raw_buffer)(HSTRING, UINT32*) = nullptr;

  bool complete() const {
    return initialize && uninitialize && get_activation_factory && create_string && delete_string && raw_buffer;
  }
};

template <typename Function>
void look_up(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Null when the system has no Windows Runtime (no combase.dll or a function missing).
const Combase* combase() {
  static const Combase* const loaded = [] () -> const Combase* {
    HMODULE module = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    static Combase functions;
    look_up(module, "RoInitialize", functions.initialize);
    look_up(module, "RoUninitialize", functions.uninitialize);
    look_up(module, "RoGetActivationFactory", functions.get_activation_factory);
    look_up(module, "WindowsCreateString", functions.create_string);
    look_up(module, "WindowsDeleteString", functions.delete_string);
    look_up(module, "WindowsGetStringRawBuffer", functions.raw_buffer);
    return functions.complete() ? &functions : nullptr;
  }();
  return loaded;
}

// What a call answers when there is no Windows Runtime.
constexpr HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

}  // namespace

WinRtError winrt_error(HRESULT code) { return WinRtError{code, hresult_text(code)}; }

ApartmentScope::ApartmentScope() {
  if (const Combase* functions = combase()) joined_ = SUCCEEDED(functions->initialize(RO_INIT_MULTITHREADED));
}

ApartmentScope::~ApartmentScope() {
  if (joined_) combase()->uninitialize();
}

void join_multithreaded_apartment() {
  if (const Combase* functions = combase()) functions->initialize(RO_INIT_MULTITHREADED);
}

std::expected<HString, WinRtError> HString::create(std::wstring_view text) {
  const Combase* functions = combase();
  if (functions == nullptr) return std::unexpected(winrt_error(kNoRuntime));
  HString string;
  const HRESULT result = functions->create_string(text.data(), static_cast<UINT32>(text.size()), &string.value_);
  if (FAILED(result)) return std::unexpected(winrt_error(result));
  return string;
}

HString::~HString() {
  if (value_ != nullptr) combase()->delete_string(value_);
}

HString& HString::operator=(HString&& other) noexcept {
  if (this != &other) {
    if (value_ != nullptr) combase()->delete_string(value_);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

HSTRING* HString::put() {
  *this = HString();
  return &value_;
}

std::u16string HString::text() const {
  if (value_ == nullptr) return {};
  UINT32 length = 0;
  const WCHAR* units = combase()->raw_buffer(value_, &length);
  if (units == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(units), length);
}

std::string HString::utf8() const {
  const std::u16string units = text();
  return to_utf8(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

HRESULT get_activation_factory(std::wstring_view class_name, const IID& iid, void** factory) {
  *factory = nullptr;
  const Combase* functions = combase();
  if (functions == nullptr) return kNoRuntime;
  auto name = HString::create(class_name);
  if (!name) return name.error().code;
  return functions->get_activation_factory(name->get(), iid, factory);
}

}  // namespace wendloft::platform::win32
