#pragma once
// Process environment: variables, well-known folders, process identity.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendloft::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environment_variable(std::string_view name);

// The system's folder for temporary files.
std::filesystem::path temp_folder();

// The per-user base folder for application data when LOCALAPPDATA is not set
// (the LocalAppData known folder; on Linux $XDG_DATA_HOME, else ~/.local/share);
// empty when it cannot be found.
std::filesystem::path user_data_base();

// The per-user configuration folder (the RoamingAppData known folder; on Linux
// $XDG_CONFIG_HOME, else ~/.config).
std::filesystem::path user_config_base();

// The machine's name as the user knows it: COMPUTERNAME, else the system's
// computer (host) name; nothing when neither can be read.
std::optional<std::string> computer_name();

// The id of the running process.
std::uint32_t process_id();

// The folder that holds the running executable; empty when it cannot be found.
std::filesystem::path program_folder();

// The full path of the running executable; empty when the system cannot tell.
std::string executable_path();

// The arguments `main` was given, its program name first, in UTF-8. On Windows
// they are read again from the process's UTF-16 command line: the runtime hands
// `argv` over in the ANSI code page, which loses every character outside it.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace wendloft::platform
