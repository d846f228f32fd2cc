// wendloft-update-pass against wendloft-devserver, both as real programs: a
// signed feed, and an installer stand-in (a program of the test build) that
// records how it was started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf8_path.hpp"
#include "support/child_process.hpp"
#include "support/feed_signer.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

const std::string kDevServer = std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver";
const std::string kUpdatePass = std::string(WENDLOFT_BIN_DIR) + "/wendloft-update-pass";
#ifdef _WIN32
const std::string kInstaller = std::string(WENDLOFT_BIN_DIR) + "/wendloft-test-installer.exe";
#else
const std::string kInstaller = std::string(WENDLOFT_BIN_DIR) + "/wendloft-test-installer";
#endif

class UpdatePassProgramTest : public ::testing::Test {
 protected:
  UpdatePassProgramTest()
      : local_app_data_("LOCALAPPDATA", platform::path_to_utf8(temp_.path() / "app data")),
        record_env_("WENDLOFT_TEST_INSTALLER_RECORD", platform::path_to_utf8(record())),
        server_({kDevServer, "--port", "0", "--data", platform::path_to_utf8(temp_.path() / "server")},
                test::BackgroundProgram::Output::read) {
    const auto first = server_.read_line();
    const auto at = first ? first->find("port=") : std::string::npos;
    if (at == std::string::npos) {
      ADD_FAILURE() << "the local server did not say where it listens";
      return;
    }
    base_ = "http://127.0.0.1:" + first->substr(at + 5, first->find(' ', at) - at - 5) + "/updates/";
    fs::create_directories(data() / "updates");
  }

  fs::path data() const { return temp_.path() / "app data" / "Wendloft"; }
  fs::path served() const { return temp_.path() / "server" / "updates"; }
  fs::path record() const { return temp_.path() / "started"; }

  // The stand-in's bytes: started, it writes its own path and arguments, one a
  // line, to `record()`.
  static std::string installer_bytes() { return test::read_file(kInstaller); }

  int run_pass(const std::string& key_hex) { return test::run_program({kUpdatePass, "--base", base_, "--key", key_hex}).exit_code; }

  // The server's request lines that came within a short wait.
  std::vector<std::string> server_lines() {
    std::vector<std::string> lines;
    while (auto line = server_.read_line(std::chrono::milliseconds(500))) lines.push_back(*line);
    return lines;
  }

  // Generous: a program's first start can be slow on a busy machine (under Wine above all).
  std::string wait_for_record() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(record()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(record()) ? test::read_file(record()) : std::string();
  }

  std::string log_text() const { return test::read_file(data() / "wendloft.log"); }

  test::TempFolder temp_;
  test::ScopedEnv local_app_data_;
  test::ScopedEnv record_env_;
  test::BackgroundProgram server_;
  std::string base_;
  test::FeedSigner signer_;
};

TEST_F(UpdatePassProgramTest, DownloadsVerifiesAndStartsTheInstaller) {
  const std::string installer = installer_bytes();
  const Manifest manifest = signer_.manifest_for("0.3.3", installer);
  test::write_file(served() / manifest.file, installer);
  test::write_file(served() / "windows.json", test::manifest_json(manifest));
  test::write_file(data() / "updates" / "WendloftSetup-0.3.1.exe", "old");

  EXPECT_EQ(run_pass(signer_.public_key_hex()), 0);
  const fs::path installed = data() / "updates" / manifest.file;
  EXPECT_EQ(wait_for_record(), platform::path_to_utf8(installed) + "\n/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/SP-\n/LOG=" +
                                   platform::path_to_utf8(data() / "update-install.log") + "\n");
  EXPECT_NE(log_text().find("update-installing version=0.3.3\n"), std::string::npos) << log_text();
  std::vector<std::string> installers;
  for (const auto& entry : fs::directory_iterator(data() / "updates")) installers.push_back(platform::path_to_utf8(entry.path().filename()));
  EXPECT_EQ(installers, std::vector<std::string>{manifest.file});
  const auto lines = server_lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"GET /updates/windows.json 200", "GET /updates/" + manifest.file + " 200"}));
}

TEST_F(UpdatePassProgramTest, ATamperedFeedStartsNothing) {
  const std::string installer = installer_bytes();
  Manifest manifest = signer_.manifest_for("0.3.3", installer);
  manifest.bytes += 1;  // changed after signing
  test::write_file(served() / manifest.file, installer);
  test::write_file(served() / "windows.json", test::manifest_json(manifest));

  EXPECT_EQ(run_pass(signer_.public_key_hex()), 0);
  EXPECT_NE(log_text().find("update-failed bad-signature\n"), std::string::npos) << log_text();
  EXPECT_EQ(server_lines(), std::vector<std::string>{"GET /updates/windows.json 200"});
  EXPECT_FALSE(fs::exists(record()));
}

TEST_F(UpdatePassProgramTest, RefusesBadArguments) {
  const std::string key = signer_.public_key_hex();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {kUpdatePass},
           {kUpdatePass, "--base", base_},
           {kUpdatePass, "--base", base_, "--key", key.substr(2)},
           {kUpdatePass, "--base", base_, "--key", key, "--key", key},
           {kUpdatePass, "--base", "ftp://127.0.0.1/updates/", "--key", key},
           {kUpdatePass, "--base", base_ + "x", "--key", key},
       })
    EXPECT_EQ(test::run_program(args).exit_code, 2) << args.size();
  EXPECT_FALSE(fs::exists(data() / "wendloft.log"));
}

}  // namespace
}  // namespace wendloft
