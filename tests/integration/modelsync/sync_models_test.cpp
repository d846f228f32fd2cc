// The model check against the local server: install, verify, defer, fail, clean up.
#include <gtest/gtest.h>

#include <thread>

#include "core/crypto/digest.hpp"
#include "core/modelsync/sync_models.hpp"
#include "../sync/sync_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;

std::string sha_of(std::string_view bytes) { return digest_hex(sha256_digest(bytes)); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string model_info_json(std::string_view name, std::string_view version, std::string_view url,
                            std::string_view sha256, std::uint64_t bytes) {
  return R"({"name":")" + std::string(name) + R"(","version":")" + std::string(version) + R"(","url":")" +
         std::string(url) + R"(","sha256":")" + std::string(sha256) + R"(","bytes":)" + std::to_string(bytes) + "}";
}

class SyncModelsTest : public test::SyncServerTest {
 protected:
  SyncModelsTest() {
    sign_in();
    fs::create_directories(server_data() / "models");
    host.installer_folder = base_.path() / "program" / "models";
  }

  // Puts a model file on the server and names it in the manifest for `slot_id`.
  std::string publish(const std::string& slot_id, const std::string& name, const std::string& version,
                      std::size_t size = 200'000) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + name.size()) % 251);
    const std::string file = name + "-" + version + ".bin";
    test::write_file(server_data() / "models" / file, bytes);
    manifest_[slot_id] = R"({"name":")" + name + R"(","version":")" + version + R"(","file":")" + file + R"("})";
    std::string text = "{";
    for (const auto& [slot, entry] : manifest_) text += (text.size() > 1 ? "," : "") + ("\"" + slot + "\":" + entry);
    test::write_file(server_data() / "models" / "manifest.json", text + "}");
    return bytes;
  }
  void check() { sync_models(host, {server_->base_url(), *http_, token}); }
  fs::path models() const { return data() / "models"; }
  std::map<std::string, Installed>& records() { return host.session_host.state_value.models; }
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(models(), error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::map<std::string, std::string> manifest_;
};

TEST_F(SyncModelsTest, InstallsAVerifiedModelThenFindsItCurrent) {
  const std::string bytes = publish("win-marqo", "marqo", "2");
  check();

  const Installed expected{"2", sha_of(bytes), "marqo-2.onnx"};
  EXPECT_EQ(records(), (std::map<std::string, Installed>{{"win-marqo", expected}}));
  EXPECT_EQ(load_state(data() / "state.json").models.at("win-marqo"), expected);
  EXPECT_EQ(test::read_file(models() / "marqo-2.onnx"), bytes);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"marqo-2.onnx"}));
  EXPECT_TRUE(logged("model-installed slot=win-marqo version=2 ms=")) << log();
  EXPECT_TRUE(logged("model-none slot=win-freepik\n")) << log();
  EXPECT_EQ(host.generation, 1u);
  EXPECT_FALSE(host.recheck);
  ASSERT_TRUE(host.notes.contains("win-marqo"));
  EXPECT_EQ(host.notes["win-marqo"].substr(24, 36), " model-installed slot=win-marqo vers");
  EXPECT_EQ(host.notes["win-freepik"].substr(24), " model-none slot=win-freepik");
  // The download went to the session's own server with the token.
  const auto downloads = requests_to("/v1/model/marqo-2.bin");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].header("Authorization"), "Bearer " + token);

  check();
  EXPECT_TRUE(logged("model-current slot=win-marqo\n")) << log();
  EXPECT_EQ(requests_to("/v1/model/marqo-2.bin").size(), 1u);
  EXPECT_EQ(host.generation, 1u);  // nothing installed the second time
}

TEST_F(SyncModelsTest, TwoInstalledSlotsRaiseTheGenerationOnce) {
  publish("win-marqo", "marqo", "3");
  publish("win-freepik", "freepik", "3");
  check();
  EXPECT_EQ(records().size(), 2u);
  EXPECT_EQ(host.generation, 1u);
}

TEST_F(SyncModelsTest, DownloadFaultsFailTheSlotAndLeaveNothingBehind) {
  const std::string bytes = publish("win-marqo", "marqo", "4", 150'000);
  const std::string url = "/v1/model/marqo-4.bin";
  const std::string sha = sha_of(bytes);
  const std::uint64_t size = bytes.size();
  struct Case {
    const char* name;
    std::optional<std::string> info;  // in place of the server's own entry
    std::optional<Fault> download;
    std::string message;
  };
  const Case cases[] = {
      {"cut off", std::nullopt, Fault::truncated(size, size / 2), "download failed"},
      {"one byte short", model_info_json("marqo", "4", url, sha, size + 1), std::nullopt,
       "checksum mismatch (150000 of 150001 bytes)"},
      {"wrong sha256", model_info_json("marqo", "4", url, std::string(64, 'a'), size), std::nullopt,
       "checksum mismatch (150000 of 150000 bytes)"},
      {"more than announced", model_info_json("marqo", "4", url, sha, size - 1), std::nullopt,
       "too large or disk write failed"},
      {"redirect", std::nullopt, Fault::redirect("http://127.0.0.1:9/elsewhere"), "http 302"},
      {"not found", std::nullopt, Fault::reply(404, R"({"error":"not_found"})"), "http 404"},
  };
  for (const Case& c : cases) {
    server_->faults().clear();
    if (c.info) server_->faults().set("GET", "/v1/model", Fault::reply(200, *c.info));
    if (c.download) server_->faults().set("GET", url, *c.download);
    host.recheck = false;
    check();
    EXPECT_TRUE(logged("model-failed slot=win-marqo " + c.message + "\n")) << c.name << "\n" << log();
    EXPECT_TRUE(folder_names().empty()) << c.name;
    EXPECT_TRUE(records().empty()) << c.name;
    EXPECT_TRUE(host.recheck) << c.name;
    EXPECT_EQ(host.generation, 0u) << c.name;
  }
}

TEST_F(SyncModelsTest, AFullDiskFailsTheSlot) {
  publish("win-marqo", "marqo", "5");
  fs::create_directories(models());
  fs::create_symlink("/dev/full", models() / "marqo-5.onnx.part");
  check();
  EXPECT_TRUE(logged("model-failed slot=win-marqo too large or disk write failed\n")) << log();
  EXPECT_TRUE(folder_names().empty());
  EXPECT_TRUE(records().empty());
}

TEST_F(SyncModelsTest, ManifestEntriesThatBreakARuleAreRefused) {
  const std::string sha(64, 'b');
  struct Case {
    const char* name;
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {"bytes 0", model_info_json("m", "1", "/v1/model/m.bin", sha, 0), "invalid manifest entry"},
      {"bytes over 400 MiB", model_info_json("m", "1", "/v1/model/m.bin", sha, 419'430'401), "invalid manifest entry"},
      {"sha256 of 63", model_info_json("m", "1", "/v1/model/m.bin", sha.substr(1), 10), "invalid manifest entry"},
      {"version of 41", model_info_json("m", std::string(41, '1'), "/v1/model/m.bin", sha, 10),
       "invalid manifest entry"},
      {"dot in the name", model_info_json("m.x", "1", "/v1/model/m.bin", sha, 10), "invalid manifest entry"},
      {"url without a name", model_info_json("m", "1", "https://cdn.example/v1/model/", sha, 10),
       "invalid manifest entry"},
      {"slash after the name", model_info_json("m", "1", "/v1/model/m.bin/x", sha, 10), "invalid manifest entry"},
      {"bytes as text", R"({"name":"m","version":"1","url":"/v1/model/m","sha256":")" + sha + R"(","bytes":"10"})",
       "Transport"},
      // Accepted: the download runs, and the small file does not match.
      {"bytes exactly 400 MiB", model_info_json("m", "1", "/v1/model/none.bin", sha, 419'430'400), "http 404"},
  };
  for (const Case& c : cases) {
    server_->faults().set("GET", "/v1/model", Fault::reply(200, c.reply));
    check();
    EXPECT_TRUE(logged("model-failed slot=win-marqo " + c.message + "\n")) << c.name << "\n" << log();
  }
  server_->faults().set("GET", "/v1/model", Fault::reply(500));
  check();
  EXPECT_TRUE(logged("model-failed slot=win-marqo Http { status: 500, code: None }\n")) << log();
}

TEST_F(SyncModelsTest, TheInstallersCopyCountsAsCurrentWhateverTheDigestsCase) {
  const std::string copy = "installer copy of marqo";
  fs::create_directories(host.installer_folder);
  test::write_file(host.installer_folder / "marqo-nsfw-384.onnx", copy);
  test::write_file(host.installer_folder / "freepik-nsfw-448-int8.onnx", copy);  // the fault answers both slots
  server_->faults().set("GET", "/v1/model",
                        Fault::reply(200, model_info_json("marqo", "1", "/v1/model/x.bin", upper(sha_of(copy)), 23)));
  check();
  EXPECT_TRUE(logged("model-current slot=win-marqo\n")) << log();
  EXPECT_TRUE(logged("model-current slot=win-freepik\n")) << log();
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(requests_to("/v1/model/x.bin").empty());
}

TEST_F(SyncModelsTest, ARecordWhoseFileWasDeletedStillCountsAsCurrent) {
  const std::string bytes = publish("win-marqo", "marqo", "6");
  records()["win-marqo"] = {"6", sha_of(bytes), "marqo-6.onnx"};
  check();
  EXPECT_TRUE(logged("model-current slot=win-marqo\n")) << log();
  EXPECT_TRUE(requests_to("/v1/model/marqo-6.bin").empty());
}

TEST_F(SyncModelsTest, AMeteredConnectionDefersNewModelsOnly) {
  const std::string bytes = publish("win-marqo", "marqo", "7");
  const std::string freepik = publish("win-freepik", "freepik", "7");
  records()["win-freepik"] = {"7", sha_of(freepik), "freepik-7.onnx"};
  host.network.metered = true;
  check();
  EXPECT_TRUE(logged("model-deferred slot=win-marqo metered=1\n")) << log();
  EXPECT_TRUE(logged("model-current slot=win-freepik\n")) << log();
  EXPECT_TRUE(host.recheck);
  EXPECT_FALSE(records().contains("win-marqo"));

  host.session_host.state_value.developer.metered_downloads = true;
  check();
  EXPECT_TRUE(logged("model-installed slot=win-marqo version=7")) << log();
}

TEST_F(SyncModelsTest, ASecondCheckWhileOneRunsIsSkipped) {
  publish("win-marqo", "marqo", "8");
  std::unique_lock running(host.models_check_mutex);
  check();
  EXPECT_TRUE(logged("models-check-skipped already-running\n")) << log();
  EXPECT_TRUE(requests_to("/v1/model?slot=win-marqo").empty());
  EXPECT_TRUE(records().empty());
}

TEST_F(SyncModelsTest, CleanUpRemovesWhatNoRecordNames) {
  fs::create_directories(models());
  for (const char* name : {"notes.txt", "old-1.onnx", "stray.onnx.part", "mobilenet-2.onnx"}) {
    test::write_file(models() / name, "x");
  }
  records()["win-mobilenet"] = {"2", std::string(64, 'c'), "mobilenet-2.onnx"};
  publish("win-marqo", "marqo", "9");
  publish("win-mobilenet", "mobilenet", "3");
  check();
  // The closer-look model is freepik: mobilenet is not checked, and keeps its file and record.
  EXPECT_TRUE(requests_to("/v1/model?slot=win-mobilenet").empty());
  EXPECT_EQ(records().at("win-mobilenet").file, "mobilenet-2.onnx");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"marqo-9.onnx", "mobilenet-2.onnx", "notes.txt"}));
}

TEST_F(SyncModelsTest, MobilenetIsCheckedWhileItIsTheCloserLookModel) {
  publish("win-mobilenet", "mobilenet", "4");
  host.session_host.state_value.developer.stage2_model = "mobilenet";
  check();
  EXPECT_TRUE(logged("model-installed slot=win-mobilenet version=4")) << log();
}

TEST_F(SyncModelsTest, CheckModelsNowDoesNothingSignedOut) {
  publish("win-marqo", "marqo", "10");
  host.session_host.token.reset();
  check_models_now(host);
  EXPECT_TRUE(requests_to("/v1/model?slot=win-marqo").empty());
  host.session_host.token = token;
  check_models_now(host);
  EXPECT_TRUE(logged("model-installed slot=win-marqo version=10")) << log();
}

}  // namespace
}  // namespace wendloft
