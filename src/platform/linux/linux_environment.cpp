#include "platform/environment.hpp"
#include "platform/linux/program_link.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace wendloft::platform {

std::optional<std::string> environment_variable(std::string_view name) {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path temp_folder() {
  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : folder;
}

namespace {
std::filesystem::path xdg_folder(const char* variable, const char* home_relative) {
  if (auto value = environment_variable(variable); value && !value->empty() && value->front() == '/')
    return *value;
  if (auto home = environment_variable("HOME"); home && !home->empty()) return std::filesystem::path(*home) / home_relative;
  return {};
}
}  // namespace

std::filesystem::path user_data_base() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path user_config_base() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::optional<std::string> computer_name() {
  if (auto name = environment_variable("COMPUTERNAME")) return name;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
  return std::string(host);
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

namespace linux_backend {
std::filesystem::path folder_of_program_link(const std::filesystem::path& link) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink(link, error);
  if (error) return {};
  return exe.parent_path();
}
}  // namespace linux_backend

std::filesystem::path program_folder() { return linux_backend::folder_of_program_link("/proc/self/exe"); }

std::string executable_path() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  // A program replaced while it runs reads as "{path} (deleted)".
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.erase(path.size() - deleted.size());
  return path;
}

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace wendloft::platform
