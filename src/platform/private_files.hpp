#pragma once
// Owner-only folders and files for downloads that are later started as programs.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wendloft::platform {

// Creates `folder` with every missing parent; each folder it creates is open to
// its owner alone. The system's error text on failure.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// A file open for writing from its start.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of `bytes`, going on after interrupted writes.
  virtual std::expected<void, std::string> write_all(std::string_view bytes) = 0;
  // Closes the file; the destructor closes it too, ignoring errors.
  virtual std::expected<void, std::string> close() = 0;
};

// Creates `path` or cuts it to zero length, readable, writable and executable by
// its owner alone, and never inherited by programs this process starts.
std::expected<std::unique_ptr<OutputFile>, std::string> create_private_file(const std::filesystem::path& path);

}  // namespace wendloft::platform
