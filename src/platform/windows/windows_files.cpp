// Files on Windows: files made new with an owner-only DACL (an old file of the
// name is deleted first, so none keeps a looser one), FlushFileBuffers before close, and MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, which returns only once
// the rename is on the disk.
#include "platform/files.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_owner_only.hpp"

namespace wendloft::platform {

namespace {

using win32::error_text;
using win32::Handle;
using win32::last_error_text;

constexpr DWORD kReplaceDurably = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// Opens `path` for writing with the owner's access alone. `fresh` makes a new
// file in place of any old one, which goes with its old DACL; otherwise an
// existing file is opened as it is (for appending) and a missing one created.
std::expected<Handle, std::string> open_owner_only(const std::filesystem::path& path, DWORD access, bool fresh) {
  auto owner_only = win32::owner_only_access();
  if (!owner_only) return std::unexpected(owner_only.error());
  if (fresh && !::DeleteFileW(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    return std::unexpected("DeleteFileW: " + last_error_text());
  // Readers may read, and the log may be renamed while it is appended to.
  Handle file(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            owner_only->attributes(), fresh ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
  if (!file.open()) return std::unexpected("CreateFileW: " + last_error_text());
  return file;
}

// Writes all of `bytes`; the system's text when a write fails or takes no byte.
std::expected<void, std::string> write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return std::unexpected("WriteFile: " + last_error_text());
    if (written == 0) return std::unexpected("WriteFile: " + error_text(ERROR_DISK_FULL));
    bytes.remove_prefix(written);
  }
  return {};
}

// Flushes the file to the disk and closes it, reporting the first failure.
std::expected<void, std::string> flush_and_close(Handle& file) {
  const bool flushed = ::FlushFileBuffers(file.get());
  const DWORD flush_error = ::GetLastError();
  if (!file.close() && flushed) return std::unexpected("CloseHandle: " + last_error_text());
  if (!flushed) return std::unexpected("FlushFileBuffers: " + error_text(flush_error));
  return {};
}

class WindowsWritableFile final : public WritableFile {
 public:
  explicit WindowsWritableFile(Handle file) : file_(std::move(file)) {}

  std::expected<void, std::string> write(std::string_view bytes) override {
    if (!file_.open()) return std::unexpected("WriteFile: " + error_text(ERROR_INVALID_HANDLE));
    return write_all(file_.get(), bytes);
  }

  std::expected<void, std::string> close() override {
    if (!file_.open()) return std::unexpected("CloseHandle: " + error_text(ERROR_INVALID_HANDLE));
    return flush_and_close(file_);
  }

 private:
  Handle file_;
};

std::expected<std::unique_ptr<WritableFile>, std::string> create_writable(const std::filesystem::path& path) {
  auto file = open_owner_only(path, GENERIC_WRITE, true);
  if (!file) return std::unexpected(file.error());
  return std::make_unique<WindowsWritableFile>(std::move(*file));
}

bool is_folder(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::expected<std::unique_ptr<WritableFile>, std::string> create_file(const std::filesystem::path& path) {
  return create_writable(path);
}

// Windows decides what runs by the file's name, not by a mode: the owner-only
// DACL already grants its owner the right to run it.
std::expected<std::unique_ptr<WritableFile>, std::string> create_program_file(const std::filesystem::path& path) {
  return create_writable(path);
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), kReplaceDurably)) return std::unexpected("MoveFileExW: " + last_error_text());
  return {};
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       const std::filesystem::path& temporary,
                                                       std::string_view bytes) {
  auto file = open_owner_only(temporary, GENERIC_WRITE, true);
  if (!file) return std::unexpected(file.error());
  auto written = write_all(file->get(), bytes);
  if (written) written = flush_and_close(*file);
  if (written) written = replace_file(temporary, target);
  if (!written) {
    file->close();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(written.error());
  }
  return {};
}

std::expected<void, std::string> append_to_file(const std::filesystem::path& file, std::string_view bytes) {
  auto opened = open_owner_only(file, FILE_APPEND_DATA, false);
  if (!opened) return std::unexpected(opened.error());
  auto written = write_all(opened->get(), bytes);
  if (!opened->close() && written) return std::unexpected("CloseHandle: " + last_error_text());
  return written;
}

std::expected<void, std::string> create_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return std::unexpected(error.message());
  auto owner_only = win32::owner_only_access();
  if (!owner_only) return std::unexpected(owner_only.error());
  if (::CreateDirectoryW(folder.c_str(), owner_only->attributes())) return {};
  const DWORD code = ::GetLastError();
  if (code != ERROR_ALREADY_EXISTS) return std::unexpected("CreateDirectoryW: " + error_text(code));
  if (!is_folder(folder)) return std::unexpected("CreateDirectoryW: " + error_text(ERROR_ALREADY_EXISTS));
  return {};
}

std::expected<void, std::string> make_folder_private(const std::filesystem::path& folder) {
  if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::unexpected("GetFileAttributesW: " + last_error_text());
  if (!is_folder(folder)) return std::unexpected(std::string("not a folder"));
  auto owner_only = win32::owner_only_access();
  if (!owner_only) return std::unexpected(owner_only.error());
  return owner_only->apply(folder.c_str());
}

}  // namespace wendloft::platform
