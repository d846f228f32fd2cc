// The user registry on Linux holds only what the agent writes there, each as
// the file the desktop reads:
//   Software\Microsoft\Windows\CurrentVersion\Run, value NAME
//       -> $XDG_CONFIG_HOME/autostart/{name lower-cased}.desktop
//   Software\Classes\wendloft (default value, "URL Protocol") and its
//   shell\open\command (default value)
//       -> $XDG_DATA_HOME/applications/wendloft-scheme.desktop (Name, MimeType,
//          Exec) and, once it has its command, its line in [Default Applications]
//          of $XDG_CONFIG_HOME/mimeapps.list
//   Software\Classes\wendloft\DefaultIcon -> nothing (desktops draw no icon for it)
// Commands are split by the Windows rules and quoted again by the Desktop
// Entry rules. Every file is written whole; any other key fails.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/linux/desktop_entry.hpp"
#include "platform/user_registry.hpp"
#include "platform/windows_command_line.hpp"

namespace wendloft::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kSchemeKey = "Software\\Classes\\wendloft";
constexpr std::string_view kSchemeIconKey = "Software\\Classes\\wendloft\\DefaultIcon";
constexpr std::string_view kSchemeCommandKey = "Software\\Classes\\wendloft\\shell\\open\\command";
constexpr std::string_view kSchemeEntry = "wendloft-scheme.desktop";
constexpr std::string_view kSchemeMimeType = "x-scheme-handler/wendloft";

bool same_key(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                              std::tolower(static_cast<unsigned char>(y)); });
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole file, or empty when it does not exist.
std::expected<std::string, RegistryError> read_text(const fs::path& path) {
  if (path.empty()) return std::unexpected(RegistryError::failed);
  std::error_code error;
  if (!fs::exists(path, error)) return std::string();
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(RegistryError::failed);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::expected<void, RegistryError> write_text(const fs::path& path, std::string_view text) {
  if (path.empty()) return std::unexpected(RegistryError::failed);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  fs::path temporary = path;
  temporary += ".tmp";
  if (!write_file_atomically(path, temporary, text)) return std::unexpected(RegistryError::failed);
  return {};
}

std::expected<void, RegistryError> remove_file(const fs::path& path) {
  if (path.empty()) return std::unexpected(RegistryError::failed);
  std::error_code error;
  if (fs::remove(path, error)) return {};
  return std::unexpected(error ? RegistryError::failed : RegistryError::not_found);
}

// A Run value's name becomes a file name: it must stay in its folder.
bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Empty when the user's folders cannot be found: nothing is written then.
fs::path autostart_entry(std::string_view name) {
  const fs::path config = user_config_base();
  if (config.empty() || !plain_name(name)) return {};
  return config / "autostart" / (lower_ascii(name) + ".desktop");
}
fs::path scheme_entry() {
  const fs::path data = user_data_base();
  return data.empty() ? fs::path() : data / "applications" / std::string(kSchemeEntry);
}
fs::path mimeapps_list() {
  const fs::path config = user_config_base();
  return config.empty() ? fs::path() : config / "mimeapps.list";
}

std::expected<std::string, RegistryError> exec_of(std::string_view command) {
  auto exec = linux_desktop::exec_value(split_windows_command_line(command));
  if (!exec) return std::unexpected(RegistryError::failed);
  return *exec;
}

std::expected<void, RegistryError> write_autostart(std::string_view name, std::string_view command) {
  auto exec = exec_of(command);
  if (!exec) return std::unexpected(exec.error());
  return write_text(autostart_entry(name), "[Desktop Entry]\nType=Application\nName=" +
                                               linux_desktop::escape_value(name) + "\nExec=" + *exec + "\n");
}

// Sets one key of the scheme's entry, keeping the others it has.
std::expected<void, RegistryError> set_scheme_key(std::string_view key, std::string value) {
  auto text = read_text(scheme_entry());
  if (!text) return std::unexpected(text.error());
  std::string name, exec, mime_type;
  for (auto& [k, v] : linux_desktop::entry_keys(*text)) {
    if (k == "Name") name = v;
    if (k == "Exec") exec = v;
    if (k == "MimeType") mime_type = v;
  }
  (key == "Name" ? name : key == "Exec" ? exec : mime_type) = std::move(value);
  std::string entry = "[Desktop Entry]\nType=Application\nNoDisplay=true\n";
  if (!name.empty()) entry += "Name=" + name + "\n";
  if (!exec.empty()) entry += "Exec=" + exec + "\n";
  if (!mime_type.empty()) entry += "MimeType=" + mime_type + "\n";
  return write_text(scheme_entry(), entry);
}

// Makes the scheme's entry the default handler of its links, or no longer.
std::expected<void, RegistryError> set_scheme_default(bool on) {
  auto mimeapps = read_text(mimeapps_list());
  if (!mimeapps) return std::unexpected(mimeapps.error());
  return write_text(mimeapps_list(), on ? linux_desktop::set_default_application(*mimeapps, kSchemeMimeType, kSchemeEntry)
                                        : linux_desktop::remove_default_application(*mimeapps, kSchemeMimeType, kSchemeEntry));
}

class LinuxUserRegistry final : public UserRegistry {
 public:
  std::expected<void, RegistryError> write_string(std::string_view key_path, std::optional<std::string_view> value_name,
                                                  std::string_view data) override {
    if (same_key(key_path, kRunKey) && value_name && !value_name->empty()) return write_autostart(*value_name, data);
    if (same_key(key_path, kSchemeKey) && !value_name) return set_scheme_key("Name", linux_desktop::escape_value(data));
    if (same_key(key_path, kSchemeKey) && same_key(*value_name, "URL Protocol"))
      return set_scheme_key("MimeType", std::string(kSchemeMimeType) + ";");
    if (same_key(key_path, kSchemeIconKey) && !value_name) return {};
    if (same_key(key_path, kSchemeCommandKey) && !value_name) {
      auto exec = exec_of(data);
      if (!exec) return std::unexpected(exec.error());
      auto written = set_scheme_key("Exec", *exec);
      if (!written) return written;
      return set_scheme_default(true);  // the entry can open links now
    }
    return std::unexpected(RegistryError::failed);
  }

  std::expected<void, RegistryError> delete_value(std::string_view key_path, std::string_view value_name) override {
    if (same_key(key_path, kRunKey) && !value_name.empty()) return remove_file(autostart_entry(value_name));
    return std::unexpected(RegistryError::not_found);
  }

  std::expected<void, RegistryError> delete_key(std::string_view key_path) override {
    if (!same_key(key_path, kSchemeKey)) return std::unexpected(RegistryError::not_found);
    auto removed = remove_file(scheme_entry());
    auto unset = set_scheme_default(false);
    if (!removed) return removed;
    return unset;
  }
};

}  // namespace

UserRegistry& user_registry() {
  static LinuxUserRegistry registry;
  return registry;
}

}  // namespace wendloft::platform
