#pragma once
// The process's one ONNX Runtime: the library, its function table and one environment.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "core/onnx/ort_api.hpp"
#include "platform/dynamic_library.hpp"

namespace wendloft {

// The runtime library's file name, looked for beside the program first.
#ifdef _WIN32
inline constexpr const char* ONNX_RUNTIME_LIBRARY = "onnxruntime.dll";
#else
inline constexpr const char* ONNX_RUNTIME_LIBRARY = "libonnxruntime.so.1";
#endif

struct OnnxEnvironment {
  OnnxEnvironment() = default;
  ~OnnxEnvironment();
  OnnxEnvironment(OnnxEnvironment&& other) noexcept;
  OnnxEnvironment& operator=(OnnxEnvironment&&) = delete;
  OnnxEnvironment(const OnnxEnvironment&) = delete;

  std::unique_ptr<platform::DynamicLibrary> library;
  const ort::Api* api = nullptr;
  ort::Env* env = nullptr;
  ort::MemoryInfo* cpu_memory = nullptr;  // plain CPU memory, for tensors over our own buffers
};

// The runtime's message of a failed call (the status is released); empty for success.
std::string take_error(const ort::Api& api, ort::StatusPtr status);

// Loads the runtime from `program_folder` (falling back to the system's library
// search), takes its API table of version 24 and creates the environment "tessarn"
// with telemetry events off.
std::expected<OnnxEnvironment, std::string> create_onnx_environment(platform::LibraryLoader& loader,
                                                                    const std::filesystem::path& program_folder);

// The process's environment, created once on first need; a failure is kept for the process's life.
const std::expected<OnnxEnvironment, std::string>& onnx_environment_init();

}  // namespace wendloft
