#include "core/onnx/model_session.hpp"

#include <fmt/format.h>

#include <chrono>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/log/log.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {

ModelSession::ModelSession(const OnnxEnvironment& environment, ort::Session* session, ModelSlot slot,
                           std::vector<std::string> input_names, std::vector<std::string> output_names)
    : environment_(&environment),
      session_(session),
      slot_(slot),
      input_names_(std::move(input_names)),
      output_names_(std::move(output_names)) {}

ModelSession::~ModelSession() {
  if (session_ != nullptr) environment_->api->ReleaseSession(session_);
}

ModelSession::ModelSession(ModelSession&& other) noexcept
    : environment_(other.environment_),
      session_(std::exchange(other.session_, nullptr)),
      slot_(other.slot_),
      input_names_(std::move(other.input_names_)),
      output_names_(std::move(other.output_names_)) {}

ModelSession& ModelSession::operator=(ModelSession&& other) noexcept {
  if (this != &other) {
    if (session_ != nullptr) environment_->api->ReleaseSession(session_);
    environment_ = other.environment_;
    session_ = std::exchange(other.session_, nullptr);
    slot_ = other.slot_;
    input_names_ = std::move(other.input_names_);
    output_names_ = std::move(other.output_names_);
  }
  return *this;
}

namespace {

// The names of a session's inputs or outputs, through the runtime's default allocator.
std::expected<std::vector<std::string>, std::string> session_names(
    const ort::Api& api, const ort::Session* session,
    ort::StatusPtr (*ort::Api::*count_of)(const ort::Session*, std::size_t*),
    ort::StatusPtr (*ort::Api::*name_of)(const ort::Session*, std::size_t, ort::Allocator*, char**)) {
  ort::Allocator* allocator = nullptr;
  if (auto error = take_error(api, api.GetAllocatorWithDefaultOptions(&allocator)); !error.empty())
    return std::unexpected(error);
  std::size_t count = 0;
  if (auto error = take_error(api, (api.*count_of)(session, &count)); !error.empty()) return std::unexpected(error);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (auto error = take_error(api, (api.*name_of)(session, i, allocator, &name)); !error.empty())
      return std::unexpected(error);
    names.emplace_back(name != nullptr ? name : "");
    if (name != nullptr) take_error(api, api.AllocatorFree(allocator, name));
  }
  return names;
}

}  // namespace

std::expected<ModelSession, std::string> create_model_session(const OnnxEnvironment& environment,
                                                              const std::filesystem::path& model_file, ModelSlot slot) {
  std::error_code ignored;
  if (!std::filesystem::exists(model_file, ignored))
    return std::unexpected(fmt::format("File at `{}` does not exist", platform::path_to_utf8(model_file)));
  const ort::Api& api = *environment.api;
  ort::SessionOptions* options = nullptr;
  std::string error = take_error(api, api.CreateSessionOptions(&options));
  if (error.empty()) error = take_error(api, api.SetIntraOpNumThreads(options, 1));
  if (error.empty()) error = take_error(api, api.SetInterOpNumThreads(options, 1));
  if (error.empty()) error = take_error(api, api.AddSessionConfigEntry(options, "session.intra_op.allow_spinning", "0"));
  if (error.empty()) error = take_error(api, api.DisableMemPattern(options));
  ort::Session* session = nullptr;
  static_assert(std::is_same_v<std::filesystem::path::value_type, ort::PathChar>);
  if (error.empty()) error = take_error(api, api.CreateSession(environment.env, model_file.c_str(), options, &session));
  if (options != nullptr) api.ReleaseSessionOptions(options);
  if (!error.empty()) return std::unexpected(error);

  auto inputs = session_names(api, session, &ort::Api::SessionGetInputCount, &ort::Api::SessionGetInputName);
  auto outputs = session_names(api, session, &ort::Api::SessionGetOutputCount, &ort::Api::SessionGetOutputName);
  if (!inputs || !outputs || inputs->empty()) {
    api.ReleaseSession(session);
    if (!inputs) return std::unexpected(inputs.error());
    if (!outputs) return std::unexpected(outputs.error());
    return std::unexpected(std::string("the model has no input"));
  }
  return ModelSession(environment, session, slot, std::move(*inputs), std::move(*outputs));
}

ModelSession* load_model(ModelSessions& sessions, ScanStats& stats, ModelSlot slot, std::int64_t now,
                         EnvironmentSource environment_source) {
  const bool first_stage = slot == ModelSlot::marqo;
  if (!first_stage && slot != sessions.stage2_slot) return nullptr;
  auto& session = first_stage ? sessions.marqo_session : sessions.stage2_session;
  auto& failure = first_stage ? sessions.marqo_error : sessions.stage2_error;
  if (!session && !failure) {
    const auto started = std::chrono::steady_clock::now();
    const std::filesystem::path& file = sessions.model_paths[static_cast<std::size_t>(slot)];
    const std::string_view name = slot_info(slot).name;
    const auto& environment = environment_source();
    std::expected<ModelSession, std::string> loaded =
        environment ? create_model_session(*environment, file, slot)
                    : std::expected<ModelSession, std::string>(std::unexpected(environment.error()));
    if (loaded) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      session.emplace(std::move(*loaded));
      if (first_stage) {
        stats.marqoLoads += 1;
        stats.marqoLoadMs += ms;
      } else {
        stats.stage2Loads += 1;
        stats.stage2LoadMs += ms;
      }
      log_line_owned(fmt::format("model-loaded {} ms={:.0f}", name, ms));
    } else {
      failure = fmt::format("{}: {}", platform::path_to_utf8(file.filename()), loaded.error());
      log_line_owned(fmt::format("model-load-failed {}", name));
    }
  }
  (first_stage ? sessions.marqo_used_at : sessions.stage2_used_at) = now;
  return session ? &*session : nullptr;
}

}  // namespace wendloft
