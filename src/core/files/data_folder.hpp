#pragma once
// The per-user folder that holds every file of the program.
#include <filesystem>

namespace wendloft {

// Resolved anew on every call; may create the folder. Never fails.
std::filesystem::path data_folder();

}  // namespace wendloft
