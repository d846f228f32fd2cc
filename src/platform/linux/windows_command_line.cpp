#include "platform/linux/windows_command_line.hpp"

namespace wendloft::platform::linux_desktop {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  // The program name.
  std::string program;
  if (at < line.size() && line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    program = std::string(line.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
    at = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (at < line.size() && !is_blank(line[at])) program += line[at++];
  arguments.push_back(std::move(program));

  while (true) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at >= line.size()) break;
    std::string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !is_blank(line[at]))) {
      if (line[at] == '\\') {
        std::size_t count = 0;
        while (at < line.size() && line[at] == '\\') ++count, ++at;
        if (at < line.size() && line[at] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) {
            argument += '"';
            ++at;
          }
        } else {
          argument.append(count, '\\');
        }
      } else if (line[at] == '"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += line[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace wendloft::platform::linux_desktop
