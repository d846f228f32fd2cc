#include "platform/windows/windows_random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstdio>


namespace wendloft::platform {

namespace win32 {

namespace {

std::string status_text(NTSTATUS status) {
  char text[48];
  std::snprintf(text, sizeof text, "BCryptGenRandom: status 0x%08lX", static_cast<unsigned long>(status));
  return text;
}

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

class ProcessPrngSource final : public WindowsRandomSource {
 public:
  ProcessPrngSource(std::unique_ptr<DynamicLibrary> library, ProcessPrngFunction generate)
      : library_(std::move(library)), generate_(generate) {}

  std::expected<void, std::string> fill(std::span<std::uint8_t> out) override {
    // Documented never to fail; a FALSE is still not taken as random bytes.
    if (!generate_(out.data(), out.size())) return std::unexpected(std::string("ProcessPrng failed"));
    return {};
  }
  std::string_view generator() const override { return "ProcessPrng"; }

 private:
  std::unique_ptr<DynamicLibrary> library_;  // keeps the function mapped
  ProcessPrngFunction generate_;
};

class BCryptSource final : public WindowsRandomSource {
 public:
  std::expected<void, std::string> fill(std::span<std::uint8_t> out) override {
    while (!out.empty()) {
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size(), ULONG_MAX));
      const NTSTATUS status = ::BCryptGenRandom(nullptr, out.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
      if (status < 0) return std::unexpected(status_text(status));
      out = out.subspan(chunk);
    }
    return {};
  }
  std::string_view generator() const override { return "BCryptGenRandom"; }
};

}  // namespace

std::unique_ptr<WindowsRandomSource> open_random_source(LibraryLoader& loader) {
  if (auto library = loader.open("bcryptprimitives.dll")) {
    if (void* address = (*library)->symbol("ProcessPrng"))
      return std::make_unique<ProcessPrngSource>(std::move(*library), reinterpret_cast<ProcessPrngFunction>(address));
  }
  return std::make_unique<BCryptSource>();
}

}  // namespace win32

RandomSource& system_random() {
  static const std::unique_ptr<win32::WindowsRandomSource> source =
      win32::open_random_source(library_loader());
  return *source;
}

}  // namespace wendloft::platform
