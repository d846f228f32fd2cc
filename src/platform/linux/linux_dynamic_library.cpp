#include <dlfcn.h>

#include "platform/dynamic_library.hpp"

namespace wendloft::platform {
namespace {

class LinuxDynamicLibrary final : public DynamicLibrary {
 public:
  explicit LinuxDynamicLibrary(void* handle) : handle_(handle) {}
  ~LinuxDynamicLibrary() override { ::dlclose(handle_); }
  LinuxDynamicLibrary(const LinuxDynamicLibrary&) = delete;
  LinuxDynamicLibrary& operator=(const LinuxDynamicLibrary&) = delete;

  void* symbol(const char* name) const override { return ::dlsym(handle_, name); }

 private:
  void* handle_;
};

class LinuxLibraryLoader final : public LibraryLoader {
 public:
  std::expected<std::unique_ptr<DynamicLibrary>, std::string> open(const std::filesystem::path& path) override {
    // Never unmapped: a runtime library keeps threads, exit handlers and static
    // state that must outlive any handle to it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      const char* error = ::dlerror();
      return std::unexpected(std::string(error != nullptr ? error : "the library could not be loaded"));
    }
    return std::make_unique<LinuxDynamicLibrary>(handle);
  }
};

}  // namespace

LibraryLoader& library_loader() {
  static LinuxLibraryLoader loader;
  return loader;
}

}  // namespace wendloft::platform
