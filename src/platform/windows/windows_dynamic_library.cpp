// Libraries through LoadLibraryExW with the safe search flags, symbols through
// GetProcAddress.
#include "platform/windows/windows_dynamic_library.hpp"

#include "platform/dynamic_library.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace win32 {
LoadRequest load_request(const std::filesystem::path& path) {
  if (!path.has_parent_path()) return {path, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return {error ? path : absolute.make_preferred(), LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS};
}
}  // namespace win32

namespace {

class WindowsDynamicLibrary final : public DynamicLibrary {
 public:
  explicit WindowsDynamicLibrary(HMODULE module) : module_(module) {}
  WindowsDynamicLibrary(const WindowsDynamicLibrary&) = delete;
  WindowsDynamicLibrary& operator=(const WindowsDynamicLibrary&) = delete;
  // Never unloaded: a runtime library keeps threads and static state that must
  // outlive any handle to it.

  void* symbol(const char* name) const override {
    return reinterpret_cast<void*>(::GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

class WindowsLibraryLoader final : public LibraryLoader {
 public:
  std::expected<std::unique_ptr<DynamicLibrary>, std::string> open(const std::filesystem::path& path) override {
    const win32::LoadRequest request = win32::load_request(path);
    HMODULE module = ::LoadLibraryExW(request.path.c_str(), nullptr, request.flags);
    if (module == nullptr) return std::unexpected("LoadLibraryExW: " + win32::last_error_text());
    return std::make_unique<WindowsDynamicLibrary>(module);
  }
};

}  // namespace

LibraryLoader& library_loader() {
  static WindowsLibraryLoader loader;
  return loader;
}

}  // namespace wendloft::platform
