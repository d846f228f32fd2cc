#pragma once
// The three image-model slots: their files, input sizes and input normalisation.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wendloft {

enum class ModelSlot : std::uint8_t { marqo = 0, freepik = 1, mobilenet = 2 };

inline constexpr std::array<ModelSlot, 3> MODEL_SLOTS = {ModelSlot::marqo, ModelSlot::freepik, ModelSlot::mobilenet};

struct ModelSlotInfo {
  std::string_view name;       // in logs
  std::uint32_t input_size;    // the model takes [1, 3, N, N]
  std::string_view file_name;
  std::string_view server_id;
  std::array<float, 3> mean;   // R, G, B, of samples scaled to 0 ... 1
  std::array<float, 3> deviation;
};

const ModelSlotInfo& slot_info(ModelSlot slot);

// The server's slot ids, in slot order.
inline constexpr std::array<std::string_view, 3> SLOT_IDS = {"win-marqo", "win-freepik", "win-mobilenet"};

// The installer's copy: {program folder}/models/{file name}.
std::filesystem::path default_model_path(ModelSlot slot, const std::filesystem::path& program_folder);
std::filesystem::path default_model_path(ModelSlot slot);

}  // namespace wendloft
