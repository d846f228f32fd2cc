#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/environment.hpp"
#include "platform/runtime_folder.hpp"

namespace wendloft::platform {
namespace {

std::string system_text(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// The folder must be a real directory of this user that nobody else can enter.
std::expected<std::filesystem::path, std::string> checked(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(system_text("lstat"));
  if (!S_ISDIR(info.st_mode)) return std::unexpected("not a directory");
  if (info.st_uid != ::geteuid()) return std::unexpected("owned by another user");
  if ((info.st_mode & 077) != 0) return std::unexpected("open to other users");
  return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> runtime_folder() {
  if (auto value = environment_variable("XDG_RUNTIME_DIR"); value && !value->empty()) {
    if (value->front() != '/') return std::unexpected("XDG_RUNTIME_DIR is not absolute");
    return checked(*value);
  }
  const auto folder = temp_folder() / ("wendloft-" + std::to_string(::geteuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_text("mkdir"));
  return checked(folder);
}

}  // namespace wendloft::platform
