#pragma once
// Durable file writes, and files and folders that only their owner can reach.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wendloft::platform {

// Writes `bytes` whole to `temporary` (a sibling of `target`), flushes it to the
// disk and renames it over `target`; the file is its owner's alone whatever the
// process's default access for new files. On failure the target is left as it was,
// the temporary is removed, and the system's error text is returned.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       const std::filesystem::path& temporary,
                                                       std::string_view bytes);

// Appends `bytes` to `file`, creating it when missing; the file is its owner's
// alone whatever the process's default access for new files.
std::expected<void, std::string> append_to_file(const std::filesystem::path& file, std::string_view bytes);

// Creates `folder` for its owner alone (missing parents get the usual access).
// An existing folder is left as it is; anything else standing there is an error.
std::expected<void, std::string> create_private_folder(const std::filesystem::path& folder);

// Takes every other user's access to an existing folder away.
std::expected<void, std::string> make_folder_private(const std::filesystem::path& folder);

// A file written piece by piece, such as a download.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of `bytes` (interrupted writes are retried); the system's error
  // text when that fails or the system takes no byte.
  virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
  // Flushes the file to the disk and closes it; later writes fail.
  virtual std::expected<void, std::string> close() = 0;
};

// Creates the file, or empties an existing one, for writing (mode 0600).
std::expected<std::unique_ptr<WritableFile>, std::string> create_file(const std::filesystem::path& path);

// As create_file, but readable, writable and executable by its owner alone
// (0700), also when it existed before: a download that is started once verified.
std::expected<std::unique_ptr<WritableFile>, std::string> create_program_file(const std::filesystem::path& path);

// Renames `from` over `to`, replacing a file of that name, and flushes the folder.
std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace wendloft::platform
