#pragma once
// The per-user folder that holds every file of the program.
#include <filesystem>

namespace wendloft {

// Resolved anew on every call; may create the folder. Never fails.
std::filesystem::path data_folder();

// The folder that holds it: LOCALAPPDATA, else the user's data folder, else the
// temporary folder.
std::filesystem::path data_folder_base();

}  // namespace wendloft
