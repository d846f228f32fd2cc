#pragma once
// The system random source's choice: ProcessPrng from bcryptprimitives.dll
// (Windows 10 and later) when the loader finds it, else BCryptGenRandom with
// the system's preferred generator.
#include <memory>
#include <string_view>

#include "platform/dynamic_library.hpp"
#include "platform/random.hpp"

namespace wendloft::platform::win32 {

class WindowsRandomSource : public RandomSource {
 public:
  // "ProcessPrng" or "BCryptGenRandom".
  virtual std::string_view generator() const = 0;
};

std::unique_ptr<WindowsRandomSource> open_random_source(LibraryLoader& loader);

}  // namespace wendloft::platform::win32
