#include <gtest/gtest.h>

#include "core/onnx/environment.hpp"
#include "platform/environment.hpp"
#include "platform/utf8_path.hpp"
#include "support/fake_library_loader.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

const std::filesystem::path kRealLibrary = platform::program_folder() / ONNX_RUNTIME_LIBRARY;

TEST(OnnxEnvironment, LoadsTheLibraryBesideTheProgram) {
  test::FakeLibraryLoader loader;
  auto environment = create_onnx_environment(loader, platform::program_folder());
  ASSERT_TRUE(environment) << environment.error();
  EXPECT_NE(environment->env, nullptr);
  EXPECT_NE(environment->cpu_memory, nullptr);
  EXPECT_EQ(loader.attempts, std::vector<std::filesystem::path>{kRealLibrary});
}

TEST(OnnxEnvironment, FallsBackToTheSystemsLibrarySearch) {
  test::TempFolder empty_program_folder;
  test::FakeLibraryLoader loader;
  loader.redirects[ONNX_RUNTIME_LIBRARY] = kRealLibrary;  // what the system's search would find
  auto environment = create_onnx_environment(loader, empty_program_folder.path());
  ASSERT_TRUE(environment) << environment.error();
  EXPECT_EQ(loader.attempts,
            (std::vector<std::filesystem::path>{empty_program_folder / ONNX_RUNTIME_LIBRARY, ONNX_RUNTIME_LIBRARY}));

  test::FakeLibraryLoader no_folder;
  no_folder.redirects[ONNX_RUNTIME_LIBRARY] = kRealLibrary;
  ASSERT_TRUE(create_onnx_environment(no_folder, {}));
  EXPECT_EQ(no_folder.attempts, std::vector<std::filesystem::path>{ONNX_RUNTIME_LIBRARY});
}

TEST(OnnxEnvironment, ReportsWhyNoLibraryCouldBeLoaded) {
  test::TempFolder folder;
  test::FakeLibraryLoader loader;
  loader.refused = {folder / ONNX_RUNTIME_LIBRARY, ONNX_RUNTIME_LIBRARY};
  auto environment = create_onnx_environment(loader, folder.path());
  ASSERT_FALSE(environment);
  const std::string& error = environment.error();
  EXPECT_NE(error.find(platform::path_to_utf8(folder / ONNX_RUNTIME_LIBRARY)), std::string::npos) << error;
  EXPECT_NE(error.find(std::string("; ") + ONNX_RUNTIME_LIBRARY + ": cannot open"), std::string::npos) << error;

  // A library without the runtime's entry point.
  test::FakeLibraryLoader wrong;
#ifdef _WIN32
  wrong.redirects[folder / ONNX_RUNTIME_LIBRARY] = "kernel32.dll";
#else
  wrong.redirects[folder / ONNX_RUNTIME_LIBRARY] = "libm.so.6";
#endif
  auto not_runtime = create_onnx_environment(wrong, folder.path());
  ASSERT_FALSE(not_runtime);
  EXPECT_EQ(not_runtime.error(), std::string(ONNX_RUNTIME_LIBRARY) + " has no OrtGetApiBase");
}

TEST(OnnxEnvironment, TheRuntimeStaysLoadedOnceItsHandleIsGone) {
  // The process's environment outlives every handle to the library: unloading the
  // runtime with its last handle would leave the environment's code unmapped.
  ort::GetApiBaseFunction get_api_base = nullptr;
  {
    auto library = platform::library_loader().open(kRealLibrary);
    ASSERT_TRUE(library) << library.error();
    get_api_base = reinterpret_cast<ort::GetApiBaseFunction>((*library)->symbol(ort::GET_API_BASE_SYMBOL));
    ASSERT_NE(get_api_base, nullptr);
  }
  EXPECT_STREQ(get_api_base()->GetVersionString(), "1.24.3");
}

TEST(OnnxEnvironment, ProcessEnvironmentIsMadeOnce) {
  const auto& first = onnx_environment_init();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(&onnx_environment_init(), &first);
}

}  // namespace
}  // namespace wendloft
