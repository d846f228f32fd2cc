// One update pass against the local server's updates folder, with the metered
// test, the quitting flag and the launcher scripted.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/update/manifest.hpp"
#include "platform/utf8_path.hpp"
#include "support/fake_network_cost.hpp"
#include "support/feed_signer.hpp"
#include "support/local_server.hpp"
#ifdef _WIN32
#include "support/owner_only_windows.hpp"
#endif
#include "support/scoped_env.hpp"
#include "update/update_pass.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;

constexpr const char* kInstallerPath = "/updates/WendloftSetup-0.3.3.exe";

// Only the user may open `path`: mode 0700 on Linux, an access list that lets
// no one else in on Windows.
void expect_private(const fs::path& path) {
#ifdef _WIN32
  EXPECT_TRUE(test::is_owner_only(path));
#else
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
#endif
}

// A file whose writes fail from the first one on.
class FailingFile final : public platform::WritableFile {
 public:
  std::expected<void, std::string> write(std::string_view) override {
    return std::unexpected(std::string("No space left on device"));
  }
  std::expected<void, std::string> close() override { return {}; }
};

class UpdatePassTest : public test::LocalServerTest {
 protected:
  UpdatePassTest() : local_app_data_("LOCALAPPDATA", platform::path_to_utf8(data_.path() / "app data")) {
    fs::create_directories(data());
    services_.http = http_.get();
    services_.network_cost = &network_;
    services_.metered_downloads = [this] { return metered_downloads_; };
    services_.quitting = [this] { return quitting_; };
    services_.launch = [this](const std::vector<std::string>& argv) -> std::expected<void, std::string> {
      launches_.push_back(argv);
      if (launch_error_) return std::unexpected(*launch_error_);
      return {};
    };
  }

  fs::path data() const { return data_.path() / "app data" / "Wendloft"; }
  fs::path updates() const { return data() / "updates"; }
  fs::path served() const { return data_.path() / "server" / "updates"; }

  // Serves `installer` and a manifest for it signed by the test's key.
  Manifest offer(const std::string& installer, const std::string& version = "0.3.3") {
    const Manifest manifest = signer_.manifest_for(version, installer);
    test::write_file(served() / manifest.file, installer);
    serve_feed(test::manifest_json(manifest));
    return manifest;
  }
  void serve_feed(const std::string& text) { test::write_file(served() / "windows.json", text); }

  void run_pass() {
    const UpdateEndpoints endpoints{url("/updates/windows.json"), url("/updates/"), signer_.public_key()};
    run_update_pass(endpoints, services_, data());
  }

  // The log's messages without time and process id.
  std::vector<std::string> log_messages() const {
    std::vector<std::string> messages;
    std::error_code error;
    if (!fs::exists(data() / "wendloft.log", error)) return messages;
    const std::string text = test::read_file(data() / "wendloft.log");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
      const auto at = line.find("] ");
      messages.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return messages;
  }
  std::string last_message() const {
    const auto messages = log_messages();
    return messages.empty() ? std::string() : messages.back();
  }

  int installer_requests() const {
    const auto requests = server_->requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& r) {
      return r.target.starts_with("/updates/WendloftSetup-");
    }));
  }

  // The names in the data folder's updates folder, sorted.
  std::vector<std::string> update_files() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(updates(), error)) names.push_back(platform::path_to_utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  test::FeedSigner signer_;
  test::FakeNetworkCost network_;
  UpdateServices services_;
  bool metered_downloads_ = false;
  bool quitting_ = false;
  std::optional<std::string> launch_error_;
  std::vector<std::vector<std::string>> launches_;

 private:
  test::ScopedEnv local_app_data_;
};

std::string installer_bytes(std::size_t size, char seed = 'a') {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 23 + (i / 4096) % 7);
  return bytes;
}

TEST_F(UpdatePassTest, DownloadsVerifiesClearsAndStartsTheNewInstaller) {
  const std::string installer = installer_bytes(300'000);
  offer(installer);
  fs::create_directories(updates());
  for (const char* name : {"WendloftSetup-0.3.1.exe", "WendloftSetup-0.3.2.exe.part", "notes.txt",
                           "wendloftsetup-x.exe"})
    test::write_file(updates() / name, "old");
  // A partial file left from before, open to everyone: the download must not keep its mode.
  test::write_file(updates() / "WendloftSetup-0.3.3.exe.part", "old");
  fs::permissions(updates() / "WendloftSetup-0.3.3.exe.part", fs::perms(0666));

  run_pass();

  EXPECT_EQ(last_message(), "update-installing version=0.3.3");
  ASSERT_EQ(launches_.size(), 1u);
  const fs::path final_path = updates() / "WendloftSetup-0.3.3.exe";
  EXPECT_EQ(launches_[0], (std::vector<std::string>{platform::path_to_utf8(final_path), "/VERYSILENT", "/SUPPRESSMSGBOXES",
                                                    "/NORESTART", "/SP-",
                                                    "/LOG=" + platform::path_to_utf8(data() / "update-install.log")}));
  EXPECT_EQ(test::read_file(final_path), installer);
  EXPECT_EQ(update_files(), (std::vector<std::string>{"WendloftSetup-0.3.3.exe", "notes.txt", "wendloftsetup-x.exe"}));
  expect_private(final_path);
}

TEST_F(UpdatePassTest, CreatesTheUpdatesFolderForItsOwnerAlone) {
  offer(installer_bytes(1000));
  run_pass();
  expect_private(updates());
}

TEST_F(UpdatePassTest, RefusesBadFeedsWithOneLineAndNoInstallerRequest) {
  const std::string installer = installer_bytes(1000);
  const Manifest good = signer_.manifest_for("0.3.3", installer);
  test::write_file(served() / good.file, installer);
  const test::FeedSigner other;
  auto signed_with = [&](auto change) {
    Manifest m = good;
    change(m);
    return test::manifest_json(signer_.signed_copy(m));
  };
  auto changed_after_signing = [&](auto change) {
    Manifest m = good;
    change(m);
    return test::manifest_json(m);
  };
  auto upper = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
  };
  const std::string json = test::manifest_json(good);
  auto with_bytes_literal = [&](const std::string& literal) {
    std::string text = json;
    text.replace(text.find("\"bytes\":1000"), 12, "\"bytes\":" + literal);
    return text;
  };
  const std::string array5 = R"([")" + good.version + R"(",")" + good.file + R"(",")" + good.sha256 + R"(",1000)";

  struct Case {
    const char* name;
    std::string feed;
    const char* line;
  };
  const Case cases[] = {
      {"a sha256 digit changed", changed_after_signing([](Manifest& m) { m.sha256[5] = m.sha256[5] == '0' ? '1' : '0'; }),
       "update-failed bad-signature"},
      {"sha256 case changed", changed_after_signing([&](Manifest& m) { m.sha256 = upper(m.sha256); }),
       "update-failed bad-signature"},
      {"another key", test::manifest_json(other.signed_copy(good)), "update-failed bad-signature"},
      {"41-char version", signed_with([](Manifest& m) {
         m.version = std::string(41, '9');
         m.file = "WendloftSetup-" + m.version + ".exe";
       }),
       "update-failed bad-signature"},
      {"empty version", signed_with([](Manifest& m) {
         m.version = "";
         m.file = "WendloftSetup-.exe";
       }),
       "update-failed bad-signature"},
      {"'+' in version", signed_with([](Manifest& m) {
         m.version = "0.3.3+1";
         m.file = "WendloftSetup-0.3.3+1.exe";
       }),
       "update-failed bad-signature"},
      {"'_' in version", signed_with([](Manifest& m) {
         m.version = "0.3_3";
         m.file = "WendloftSetup-0.3_3.exe";
       }),
       "update-failed bad-signature"},
      {"file in another case", signed_with([](Manifest& m) { m.file = "wendloftsetup-0.3.3.exe"; }),
       "update-failed bad-signature"},
      {"sha256 of 63", signed_with([](Manifest& m) { m.sha256.pop_back(); }), "update-failed bad-signature"},
      {"sha256 of 65", signed_with([](Manifest& m) { m.sha256 += '0'; }), "update-failed bad-signature"},
      {"sha256 with g", signed_with([](Manifest& m) { m.sha256[0] = 'g'; }), "update-failed bad-signature"},
      {"bytes 0", signed_with([](Manifest& m) { m.bytes = 0; }), "update-failed bad-signature"},
      {"bytes 524,288,001", signed_with([](Manifest& m) { m.bytes = 524'288'001; }), "update-failed bad-signature"},
      {"not JSON", "<html>", "update-failed bad-feed"},
      {"array of 4", array5 + "]", "update-failed bad-feed"},
      {"array of 6", array5 + R"(,")" + good.signature + R"(",0])", "update-failed bad-feed"},
      {"repeated key", R"({"bytes":1000,)" + json.substr(1), "update-failed bad-feed"},
      {"trailing text", json + " x", "update-failed bad-feed"},
      {"bytes 1.0", with_bytes_literal("1.0"), "update-failed bad-feed"},
      {"bytes -1", with_bytes_literal("-1"), "update-failed bad-feed"},
      {"bytes 2^64", with_bytes_literal("18446744073709551616"), "update-failed bad-feed"},
  };
  for (const Case& c : cases) {
    serve_feed(c.feed);
    run_pass();
    EXPECT_EQ(last_message(), c.line) << c.name;
  }
  EXPECT_EQ(installer_requests(), 0);
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(log_messages().size(), std::size(cases)) << "one line per pass";
}

TEST_F(UpdatePassTest, FeedReplyFaults) {
  serve_feed(test::manifest_json(signer_.manifest_for("0.3.3", "x")));
  struct Case {
    const char* name;
    Fault fault;
    const char* line;
  };
  const Case cases[] = {
      {"server error", Fault::reply(500, "{}"), "update-failed status=500"},
      {"redirect not followed", Fault::redirect("http://127.0.0.1:1/updates/windows.json"), "update-failed status=302"},
      {"closed without reply", Fault::close_without_reply(), "update-failed no-response"},
      {"over 2 MiB", Fault::sized(200, 2'097'153), "update-failed no-response"},
  };
  for (const Case& c : cases) {
    server_->faults().set("GET", "/updates/windows.json", c.fault);
    run_pass();
    EXPECT_EQ(last_message(), c.line) << c.name;
  }
  EXPECT_EQ(installer_requests(), 0);
  EXPECT_TRUE(launches_.empty());
}

TEST_F(UpdatePassTest, NoNewerVersionClearsEveryInstaller) {
  struct Case {
    const char* name;
    std::optional<std::string> offered;  // none: the feed answers 404
  };
  const Case cases[] = {{"feed 404", std::nullopt}, {"same version", "0.3.2"}, {"older", "0.3.1"},
                        {"pre-release of the same", "0.3.2-beta"}};
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove(served() / "windows.json", ignored);
    if (c.offered) offer(installer_bytes(100), *c.offered);
    fs::create_directories(updates());
    for (const char* name : {"WendloftSetup-0.3.3.exe", "WendloftSetup-0.3.3.exe.part", "notes.txt"})
      test::write_file(updates() / name, "old");
    run_pass();
    EXPECT_EQ(last_message(), "update-current") << c.name;
    EXPECT_EQ(update_files(), (std::vector<std::string>{"notes.txt"})) << c.name;
  }
  EXPECT_EQ(installer_requests(), 0);
  EXPECT_TRUE(launches_.empty());
}

TEST_F(UpdatePassTest, MeteredConnectionDefersUnlessTheOverrideAllows) {
  offer(installer_bytes(1000));
  network_.metered = true;
  run_pass();
  EXPECT_EQ(last_message(), "update-deferred version=0.3.3 metered=1");
  EXPECT_EQ(installer_requests(), 0);
  EXPECT_FALSE(fs::exists(updates()));

  metered_downloads_ = true;
  run_pass();
  EXPECT_EQ(last_message(), "update-installing version=0.3.3");
  EXPECT_EQ(installer_requests(), 1);
  EXPECT_EQ(launches_.size(), 1u);
}

TEST_F(UpdatePassTest, InstallerThatDoesNotMatchTheManifestIsRefused) {
  const std::size_t n = 200'000;
  const std::string good = installer_bytes(n);
  struct Case {
    const char* name;
    std::optional<std::string> served;  // none: no installer file
    std::optional<Fault> fault;
    std::string line;
  };
  const Case cases[] = {
      {"one byte short", good.substr(0, n - 1), {}, "download status=Ok(200) bytes=199999"},
      {"same length, other bytes", installer_bytes(n, 'b'), {}, "download status=Ok(200) bytes=200000"},
      {"not there", std::nullopt, {}, "download status=Ok(404) bytes=0"},
      {"reset mid-body", good, Fault::truncated(n, 70'000), "download status=Err(()) bytes="},
  };
  const Manifest manifest = offer(good);
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove(served() / manifest.file, ignored);
    if (c.served) test::write_file(served() / manifest.file, *c.served);
    server_->faults().clear();
    if (c.fault) server_->faults().set("GET", kInstallerPath, *c.fault);
    run_pass();
    const std::string prefix = "update-failed version=0.3.3 " + c.line;
    EXPECT_TRUE(last_message().starts_with(prefix)) << c.name << ": " << last_message();
    EXPECT_EQ(update_files(), std::vector<std::string>{}) << c.name << ": no partial file stays";
  }
  EXPECT_TRUE(launches_.empty());
}

TEST_F(UpdatePassTest, LongerInstallerStopsAtTheChunkThatPassesTheLimit) {
  const Manifest manifest = offer(installer_bytes(100'000));
  test::write_file(served() / manifest.file, installer_bytes(400'000));
  run_pass();
  const std::string prefix = "update-failed version=0.3.3 download status=Err(()) bytes=";
  const std::string line = last_message();
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  const auto total = std::stoull(line.substr(prefix.size()));
  EXPECT_GT(total, 100'000u);
  EXPECT_LE(total, 100'000u + platform::MAX_SINK_CHUNK_BYTES);
  EXPECT_EQ(update_files(), std::vector<std::string>{});
  EXPECT_TRUE(launches_.empty());
}

TEST_F(UpdatePassTest, UpperCaseDigestMatchesTheDownload) {
  const std::string installer = installer_bytes(5000);
  Manifest manifest = signer_.manifest_for("0.3.3", installer);
  std::transform(manifest.sha256.begin(), manifest.sha256.end(), manifest.sha256.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  manifest = signer_.signed_copy(manifest);
  test::write_file(served() / manifest.file, installer);
  serve_feed(test::manifest_json(manifest));
  run_pass();
  EXPECT_EQ(last_message(), "update-installing version=0.3.3");
}

TEST_F(UpdatePassTest, ReusesAMatchingInstallerAndReplacesOneWithTheWrongDigest) {
  const std::string installer = installer_bytes(50'000);
  offer(installer);
  fs::create_directories(updates());
  test::write_file(updates() / "WendloftSetup-0.3.3.exe", installer);
  run_pass();
  EXPECT_EQ(last_message(), "update-installing version=0.3.3");
  EXPECT_EQ(installer_requests(), 0) << "the right file is not fetched again";
  EXPECT_EQ(launches_.size(), 1u);

  test::write_file(updates() / "WendloftSetup-0.3.3.exe", installer_bytes(50'000, 'q'));
  run_pass();
  EXPECT_EQ(last_message(), "update-installing version=0.3.3");
  EXPECT_EQ(installer_requests(), 1);
  EXPECT_EQ(test::read_file(updates() / "WendloftSetup-0.3.3.exe"), installer);
  EXPECT_EQ(launches_.size(), 2u);
}

TEST_F(UpdatePassTest, QuittingKeepsTheInstallerButStartsNothing) {
  const std::string installer = installer_bytes(10'000);
  offer(installer);
  quitting_ = true;
  run_pass();
  EXPECT_TRUE(log_messages().empty()) << last_message();
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(test::read_file(updates() / "WendloftSetup-0.3.3.exe"), installer);
}

TEST_F(UpdatePassTest, FileAndLaunchFailuresEndThePassWithTheirReason) {
  // The step, then the system's reason: on Windows the call that failed and its
  // error code around the system's own wording.
  struct Reason {
    std::string starts;
    std::string ends = {};
  };
#ifdef _WIN32
  const Reason folder_is_a_file{"mkdir CreateDirectoryW: ", "(error 183)"};
  const Reason partial_is_a_folder{"create DeleteFileW: ", "(error 5)"};
  const Reason final_is_a_folder{"rename MoveFileExW: ", "(error 5)"};
#else
  const Reason folder_is_a_file{"mkdir File exists"};
  const Reason partial_is_a_folder{"create Is a directory"};
  const Reason final_is_a_folder{"rename Is a directory"};
#endif
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Reason reason;
  };
  const Case cases[] = {
      {"updates is a file", [this] { test::write_file(updates(), "x"); }, folder_is_a_file},
      {"partial path is a folder",
       [this] { fs::create_directories(updates() / "WendloftSetup-0.3.3.exe.part"); }, partial_is_a_folder},
      {"final path is a non-empty folder",
       [this] {
         fs::create_directories(updates() / "WendloftSetup-0.3.3.exe");
         test::write_file(updates() / "WendloftSetup-0.3.3.exe" / "inside", "x");
       },
       final_is_a_folder},
      {"the partial file takes no bytes",
       [this] {
         services_.create_file = [](const fs::path&) -> std::expected<std::unique_ptr<platform::WritableFile>, std::string> {
           return std::make_unique<FailingFile>();
         };
       },
       {"download status=Err(()) bytes="}},
      {"the installer cannot start", [this] { launch_error_ = "Permission denied"; }, {"launch Permission denied"}},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove_all(updates(), ignored);
    services_ = UpdateServices{http_.get(), &network_, services_.metered_downloads, services_.quitting,
                               platform::create_program_file, services_.launch};
    launch_error_.reset();
    offer(installer_bytes(20'000));
    c.arrange();
    run_pass();
    EXPECT_TRUE(last_message().starts_with("update-failed version=0.3.3 " + c.reason.starts)) << c.name << ": "
                                                                                              << last_message();
    EXPECT_TRUE(last_message().ends_with(c.reason.ends)) << c.name << ": " << last_message();
    std::error_code error;
    EXPECT_FALSE(fs::exists(updates() / "WendloftSetup-0.3.3.exe.part", error) &&
                 fs::is_regular_file(updates() / "WendloftSetup-0.3.3.exe.part"))
        << c.name << ": no partial file stays";
  }
}

}  // namespace
}  // namespace wendloft
