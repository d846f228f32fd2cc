#pragma once
// Which file the scanner loads for a model slot.
#include <filesystem>

#include "core/onnx/model_slot.hpp"
#include "core/state/session.hpp"

namespace wendloft {

// The installed model ("models" in the data folder + `State.models[slot id].file`,
// read under the state lock) when that names an existing regular file (a link
// is followed); else the installer's copy beside the program.
std::filesystem::path model_file_path(SessionHost& host, ModelSlot slot, const std::filesystem::path& program_folder);
std::filesystem::path model_file_path(SessionHost& host, ModelSlot slot);

}  // namespace wendloft
