#include "core/onnx/model_slot.hpp"

#include "platform/environment.hpp"

namespace wendloft {
namespace {

constexpr std::array<ModelSlotInfo, 3> kSlots = {{
    {"marqo", 384, "marqo-nsfw-384.onnx", SLOT_IDS[0], {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    // The CLIP image means and deviations.
    {"freepik", 448, "freepik-nsfw-448-int8.onnx", SLOT_IDS[1], {0.48145467f, 0.4578275f, 0.40821072f},
     {0.26862955f, 0.2613026f, 0.2757771f}},
    {"mobilenet", 224, "mobilenet-224.onnx", SLOT_IDS[2], {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
}};

}  // namespace

const ModelSlotInfo& slot_info(ModelSlot slot) { return kSlots[static_cast<std::size_t>(slot) % kSlots.size()]; }

std::filesystem::path default_model_path(ModelSlot slot, const std::filesystem::path& program_folder) {
  return program_folder / "models" / slot_info(slot).file_name;
}

std::filesystem::path default_model_path(ModelSlot slot) { return default_model_path(slot, platform::program_folder()); }

}  // namespace wendloft
