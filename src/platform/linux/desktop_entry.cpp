#include "platform/linux/desktop_entry.hpp"

namespace wendloft::platform::linux_desktop {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool is_group_header(std::string_view line) { return trimmed(line).starts_with('['); }

// The key of a "key=value" line, or empty.
std::string_view key_of(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || trimmed(line).starts_with('#')) return {};
  return trimmed(line.substr(0, equals));
}

std::string exec_argument(std::string_view argument) {
  if (argument == "%1") return "%u";
  std::string out;
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quote) out += '"';
  for (const char c : argument) {
    if (c == '%') {
      out += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  if (quote) out += '"';
  return out;
}

}  // namespace

std::string escape_value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::expected<std::string, std::string> exec_value(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return std::unexpected(std::string("no program"));
  if (argv.front().front() != '/') return std::unexpected("not an absolute program path: " + argv.front());
  std::string exec;
  for (const std::string& argument : argv) {
    if (!exec.empty()) exec += ' ';
    exec += exec_argument(argument);
  }
  return escape_value(exec);
}

std::vector<std::pair<std::string, std::string>> entry_keys(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> keys;
  bool in_entry = false;
  for (const std::string_view line : split_lines(text)) {
    if (is_group_header(line)) {
      in_entry = trimmed(line) == "[Desktop Entry]";
      continue;
    }
    const std::string_view key = key_of(line);
    if (!in_entry || key.empty()) continue;
    std::string_view value = line.substr(line.find('=') + 1);
    if (value.ends_with('\r')) value.remove_suffix(1);
    keys.emplace_back(std::string(key), std::string(value));
  }
  return keys;
}

std::string set_default_application(std::string_view mimeapps, std::string_view mime_type,
                                    std::string_view desktop_id) {
  const std::string association = std::string(mime_type) + "=" + std::string(desktop_id);
  std::string out;
  bool in_defaults = false;
  bool written = false;
  auto write_once = [&] {
    if (!written) out += association + "\n";
    written = true;
  };
  for (const std::string_view line : split_lines(mimeapps)) {
    if (is_group_header(line)) {
      if (in_defaults) write_once();
      in_defaults = trimmed(line) == "[Default Applications]";
    } else if (in_defaults && key_of(line) == mime_type) {
      write_once();  // in place of the earlier association and any repeat of it
      continue;
    }
    out += line;
    out += '\n';
  }
  if (in_defaults) write_once();
  if (!written) {
    if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
    out += "[Default Applications]\n" + association + "\n";
  }
  return out;
}

std::string remove_default_application(std::string_view mimeapps, std::string_view mime_type,
                                       std::string_view desktop_id) {
  std::string out;
  bool in_defaults = false;
  for (const std::string_view line : split_lines(mimeapps)) {
    if (is_group_header(line)) in_defaults = trimmed(line) == "[Default Applications]";
    const bool ours = in_defaults && key_of(line) == mime_type &&
                      trimmed(line.substr(line.find('=') + 1)) == desktop_id;
    if (ours) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace wendloft::platform::linux_desktop
