#pragma once
// Desktop Entry and mimeapps.list texts, as the user registry's Linux backend
// writes them.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::platform::linux_desktop {

// A string value with the Desktop Entry escapes (\\ \n \t \r).
std::string escape_value(std::string_view text);

// The Exec value for `argv`, already escaped as a value: each argument quoted
// when it holds a reserved character (inside quotes " ` $ \ get a backslash),
// '%' doubled, and a whole "%1" argument as %u. The program must be an
// absolute path; an empty list, an empty or a relative program is refused.
std::expected<std::string, std::string> exec_value(const std::vector<std::string>& argv);

// The lines "Key=value" of the [Desktop Entry] group of `text`, in order.
std::vector<std::pair<std::string, std::string>> entry_keys(std::string_view text);

// `mimeapps` with the line "{mime_type}={desktop_id}" in [Default Applications],
// replacing an earlier association of that type (the group is added when
// missing). Other lines stay.
std::string set_default_application(std::string_view mimeapps, std::string_view mime_type,
                                    std::string_view desktop_id);

// `mimeapps` without the association "{mime_type}={desktop_id}"; one to
// another program stays, as do all other lines.
std::string remove_default_application(std::string_view mimeapps, std::string_view mime_type,
                                       std::string_view desktop_id);

}  // namespace wendloft::platform::linux_desktop
