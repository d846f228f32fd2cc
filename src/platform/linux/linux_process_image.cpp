#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/process_image.hpp"

namespace wendloft::platform {

namespace {

class LinuxProcessImages final : public ProcessImages {
 public:
  std::optional<std::string> image_path(std::uint32_t process_id) override {
    const std::string link = "/proc/" + std::to_string(process_id) + "/exe";
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    // A program whose file was replaced while it runs (an update) still runs that image.
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
  }
};

}  // namespace

ProcessImages& system_process_images() {
  static LinuxProcessImages images;
  return images;
}

}  // namespace wendloft::platform
