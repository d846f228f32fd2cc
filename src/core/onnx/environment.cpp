#include "core/onnx/environment.hpp"

#include <fmt/format.h>

#include <mutex>
#include <utility>

#include "platform/environment.hpp"

namespace wendloft {

OnnxEnvironment::~OnnxEnvironment() {
  if (api == nullptr) return;
  if (cpu_memory != nullptr) api->ReleaseMemoryInfo(cpu_memory);
  if (env != nullptr) api->ReleaseEnv(env);
}

OnnxEnvironment::OnnxEnvironment(OnnxEnvironment&& other) noexcept
    : library(std::move(other.library)),
      api(std::exchange(other.api, nullptr)),
      env(std::exchange(other.env, nullptr)),
      cpu_memory(std::exchange(other.cpu_memory, nullptr)) {}

std::string take_error(const ort::Api& api, ort::StatusPtr status) {
  if (status == nullptr) return {};
  const char* message = api.GetErrorMessage(status);
  std::string text = message != nullptr && *message != '\0' ? message : "unknown runtime error";
  api.ReleaseStatus(status);
  return text;
}

std::expected<OnnxEnvironment, std::string> create_onnx_environment(platform::LibraryLoader& loader,
                                                                    const std::filesystem::path& program_folder) {
  OnnxEnvironment runtime;
  std::string beside_error;
  if (!program_folder.empty()) {
    auto beside = loader.open(program_folder / ONNX_RUNTIME_LIBRARY);
    if (beside) runtime.library = std::move(*beside);
    else beside_error = std::move(beside.error());
  }
  if (!runtime.library) {
    auto searched = loader.open(ONNX_RUNTIME_LIBRARY);
    if (!searched) {
      return std::unexpected(beside_error.empty() ? searched.error()
                                                  : fmt::format("{}; {}", beside_error, searched.error()));
    }
    runtime.library = std::move(*searched);
  }

  const auto get_api_base = reinterpret_cast<ort::GetApiBaseFunction>(runtime.library->symbol(ort::GET_API_BASE_SYMBOL));
  if (get_api_base == nullptr) return std::unexpected(fmt::format("{} has no {}", ONNX_RUNTIME_LIBRARY, ort::GET_API_BASE_SYMBOL));
  const ort::ApiBase* base = get_api_base();
  runtime.api = base != nullptr ? base->GetApi(ort::API_VERSION) : nullptr;
  if (runtime.api == nullptr) {
    const char* version = base != nullptr ? base->GetVersionString() : nullptr;
    return std::unexpected(fmt::format("ONNX Runtime {} does not offer API version {}",
                                       version != nullptr ? version : "(unknown)", ort::API_VERSION));
  }
  const ort::Api& api = *runtime.api;
  if (auto error = take_error(api, api.CreateEnv(ort::LOG_WARNING, "tessarn", &runtime.env)); !error.empty())
    return std::unexpected(error);
  if (auto error = take_error(api, api.DisableTelemetryEvents(runtime.env)); !error.empty())
    return std::unexpected(error);
  if (auto error = take_error(api, api.CreateCpuMemoryInfo(ort::DEVICE_ALLOCATOR, ort::MEMORY_DEFAULT,
                                                           &runtime.cpu_memory));
      !error.empty())
    return std::unexpected(error);
  return runtime;
}

const std::expected<OnnxEnvironment, std::string>& onnx_environment_init() {
  // Lives until the process ends: sessions may be released as late as exit.
  static std::once_flag once;
  static std::expected<OnnxEnvironment, std::string>* environment = nullptr;
  std::call_once(once, [] {
    environment = new std::expected<OnnxEnvironment, std::string>(
        create_onnx_environment(platform::library_loader(), platform::program_folder()));
  });
  return *environment;
}

}  // namespace wendloft
