#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/random.hpp"

namespace wendloft::platform {

namespace {

class LinuxRandom final : public RandomSource {
 public:
  std::expected<void, std::string> fill(std::span<std::uint8_t> out) override {
    while (!out.empty()) {
      const ssize_t got = ::getrandom(out.data(), out.size(), 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(std::string(std::strerror(errno)));
      }
      out = out.subspan(static_cast<std::size_t>(got));
    }
    return {};
  }
};

}  // namespace

RandomSource& system_random() {
  static LinuxRandom source;
  return source;
}

}  // namespace wendloft::platform
