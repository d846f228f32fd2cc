#include "platform/windows_command_line.hpp"

namespace wendloft::platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void append_quoted(std::string& line, std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');  // before the closing quote
  line += '"';
}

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

std::optional<std::string> join_windows_command_line(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty() || argv.front().find('"') != std::string::npos) return std::nullopt;
  std::string line = '"' + argv.front() + '"';
  for (std::size_t i = 1; i < argv.size(); ++i) {
    line += ' ';
    append_quoted(line, argv[i]);
  }
  return line;
}

}  // namespace wendloft::platform
