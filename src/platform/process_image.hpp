#pragma once
// Which executable a process runs.
#include <cstdint>
#include <optional>
#include <string>

namespace wendloft::platform {

class ProcessImages {
 public:
  virtual ~ProcessImages() = default;
  // The full path of the process's executable as UTF-8 (invalid sequences may
  // remain), or nothing when the process cannot be queried (ended, protected).
  virtual std::optional<std::string> image_path(std::uint32_t process_id) = 0;
};

// The system's process-image query.
ProcessImages& system_process_images();

}  // namespace wendloft::platform
