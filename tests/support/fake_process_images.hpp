#pragma once
// Process images by id for tests; an unknown id cannot be queried. Counts calls.
#include <cstdint>
#include <map>
#include <string>

#include "platform/process_image.hpp"

namespace wendloft::test {

class FakeProcessImages final : public platform::ProcessImages {
 public:
  std::optional<std::string> image_path(std::uint32_t process_id) override;

  void set(std::uint32_t process_id, std::string path) { paths_[process_id] = std::move(path); }
  int calls() const { return calls_; }

 private:
  std::map<std::uint32_t, std::string> paths_;
  int calls_ = 0;
};

}  // namespace wendloft::test
