#pragma once
// Loaded image-model sessions: lazy loading with a remembered failure, and one run.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/onnx/environment.hpp"
#include "core/onnx/model_slot.hpp"
#include "core/stats/scan_stats.hpp"
#include "core/vision/image_view.hpp"

namespace wendloft {

class ModelSession {
 public:
  ModelSession(const OnnxEnvironment& environment, ort::Session* session, ModelSlot slot,
               std::vector<std::string> input_names, std::vector<std::string> output_names);
  ~ModelSession();
  ModelSession(ModelSession&& other) noexcept;
  ModelSession& operator=(ModelSession&& other) noexcept;
  ModelSession(const ModelSession&) = delete;
  ModelSession& operator=(const ModelSession&) = delete;

  ModelSlot slot() const { return slot_; }
  const std::vector<std::string>& input_names() const { return input_names_; }
  const std::vector<std::string>& output_names() const { return output_names_; }
  const OnnxEnvironment& environment() const { return *environment_; }
  ort::Session* handle() const { return session_; }

 private:
  const OnnxEnvironment* environment_;
  ort::Session* session_;
  ModelSlot slot_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
};

// Creates a session from a model file with the scanner's options: one intra-op and
// one inter-op thread, no spinning, no memory pattern.
std::expected<ModelSession, std::string> create_model_session(const OnnxEnvironment& environment,
                                                              const std::filesystem::path& model_file, ModelSlot slot);

// The scanner's model fields: paths, sessions, remembered failures, last uses.
struct ModelSessions {
  std::array<std::filesystem::path, 3> model_paths = {default_model_path(ModelSlot::marqo),
                                                      default_model_path(ModelSlot::freepik),
                                                      default_model_path(ModelSlot::mobilenet)};
  std::optional<ModelSession> marqo_session;
  std::optional<std::string> marqo_error;
  std::optional<ModelSession> stage2_session;
  std::optional<std::string> stage2_error;
  ModelSlot stage2_slot = ModelSlot::freepik;  // the chosen closer-look model
  std::int64_t marqo_used_at = 0;
  std::int64_t stage2_used_at = 0;
};

// Where load_model finds the runtime environment.
using EnvironmentSource = const std::expected<OnnxEnvironment, std::string>& (*)();

// The slot's session, loaded on first need; nothing for a closer-look slot that is
// not the chosen one, or while a load failure is recorded. Counts loads in `stats`
// and stamps the kind's last use with `now` (also after a failure).
// The environment is asked for only when a load starts, and its making counts as
// part of the load's time.
ModelSession* load_model(ModelSessions& sessions, ScanStats& stats, ModelSlot slot, std::int64_t now,
                         EnvironmentSource environment_source = onnx_environment_init);

// A crop of an image in pixels.
using CropBox = PixelRect;

// Resamples the crop of B, G, R, A pixels bilinearly to the slot's N x N and
// writes the normalised R, G and B planes into `planes` (3 x N x N floats). The
// box and stride are checked against `length` first: nothing outside is read.
std::expected<void, std::string> fill_model_input(ModelSlot slot, std::span<float> planes, const std::uint8_t* bytes,
                                                  std::size_t length, std::size_t stride, CropBox box);

// One inference on a crop: every output's values in output order, or the error text.
std::expected<std::vector<float>, std::string> run_model(const ModelSession& session, const std::uint8_t* bytes,
                                                         std::size_t length, std::size_t stride, CropBox box);

// Runs the session on a prepared [1, 3, N, N] input.
std::expected<std::vector<float>, std::string> run_prepared(const ModelSession& session, std::span<float> planes);

}  // namespace wendloft
