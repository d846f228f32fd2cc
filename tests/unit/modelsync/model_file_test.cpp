#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/modelsync/model_file.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

class ModelFilePathTest : public test::DataFolderTest {
 protected:
  ModelFilePathTest() {
    fs::create_directories(models());
    test::write_file(models() / "marqo-v2.onnx", "model");
    fs::create_directory(models() / "a-folder.onnx");
#ifdef _WIN32
    // A normal Windows user may make symbolic links only in developer mode (Wine
    // makes none): without one the link case is left out.
    std::error_code error;
    fs::create_symlink(models() / "marqo-v2.onnx", models() / "linked.onnx", error);
    has_link = !error;
#else
    fs::create_symlink(models() / "marqo-v2.onnx", models() / "linked.onnx");
#endif
  }
  fs::path models() const { return data() / "models"; }
  fs::path program() const { return base() / "program"; }
  test::FakeSessionHost host;
  bool has_link = true;
};

TEST_F(ModelFilePathTest, AnInstalledFileWinsOnlyWhenItIsAnExistingRegularFile) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no entry for the slot
    bool installed;
  } cases[] = {
      {"no entry", nullptr, false},
      {"existing file", "marqo-v2.onnx", true},
      {"link to a file", "linked.onnx", true},
      {"missing file", "gone.onnx", false},
      {"folder", "a-folder.onnx", false},
      {"empty name", "", false},
      {"name leaving the folder", "../Wendloft/models/marqo-v2.onnx", false},
  };
  for (const auto& c : cases) {
    if (!has_link && c.file && std::string_view(c.file) == "linked.onnx") continue;
    host.state_value.models.clear();
    if (c.file) host.state_value.models["win-marqo"] = Installed{"2", "ab", c.file};
    const fs::path expected = c.installed ? models() / c.file : program() / "models" / "marqo-nsfw-384.onnx";
    EXPECT_EQ(model_file_path(host, ModelSlot::marqo, program()), expected) << c.name;
  }
}

TEST_F(ModelFilePathTest, EachSlotLooksUpItsOwnEntry) {
  host.state_value.models["win-freepik"] = Installed{"1", "cd", "marqo-v2.onnx"};
  EXPECT_EQ(model_file_path(host, ModelSlot::freepik, program()), models() / "marqo-v2.onnx");
  EXPECT_EQ(model_file_path(host, ModelSlot::mobilenet, program()), program() / "models" / "mobilenet-224.onnx");
}

}  // namespace
}  // namespace wendloft
