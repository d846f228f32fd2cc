#include "support/fake_process_images.hpp"

namespace wendloft::test {

std::optional<std::string> FakeProcessImages::image_path(std::uint32_t process_id) {
  ++calls_;
  const auto found = paths_.find(process_id);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

}  // namespace wendloft::test
