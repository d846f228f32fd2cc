#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent/agent_startup.hpp"
#include "core/files/data_folder.hpp"
#include "core/token/device_token.hpp"
#ifdef _WIN32
#include "support/agent_registry_entries_windows.hpp"
#endif
#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_registry.hpp"
#include "support/fake_scan_timer.hpp"
#include "support/fake_user_registry.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

const std::string kRun(RUN_KEY);
const std::string kScheme(SCHEME_KEY);

class MigrationTest : public ::testing::Test {
 protected:
  test::TempFolder base;
  test::ScopedEnv local{"LOCALAPPDATA", base.path().string()};
};

TEST_F(MigrationTest, AnOldFolderAloneMovesWithItsLogs) {
  fs::create_directory(base / "Tessarn");
  test::write_file(base / "Tessarn" / "state.json", "{}");
  test::write_file(base / "Tessarn" / "tessarn.log", "old\n");
  test::write_file(base / "Tessarn" / "tessarn.log.1", "older\n");
  migrate_data_folder();
  EXPECT_FALSE(fs::exists(base / "Tessarn"));
  EXPECT_EQ(test::read_file(base / "Wendloft" / "state.json"), "{}");
  EXPECT_TRUE(test::read_file(base / "Wendloft" / "wendloft.log").starts_with("old\n"));
  EXPECT_NE(test::read_file(base / "Wendloft" / "wendloft.log").find("data folder moved from Tessarn to Wendloft"),
            std::string::npos);
  EXPECT_EQ(test::read_file(base / "Wendloft" / "wendloft.log.1"), "older\n");
}

TEST_F(MigrationTest, WithBothFoldersOrNeitherNothingMovesAndNothingIsLogged) {
  migrate_data_folder();
  EXPECT_FALSE(fs::exists(base / "Wendloft"));
  fs::create_directory(base / "Tessarn");
  fs::create_directory(base / "Wendloft");
  test::write_file(base / "Tessarn" / "tessarn.log", "old\n");
  migrate_data_folder();
  EXPECT_TRUE(fs::exists(base / "Tessarn" / "tessarn.log"));
  EXPECT_FALSE(fs::exists(base / "Wendloft" / "wendloft.log"));
}

#ifdef _WIN32
// On Windows the base is the LocalAppData known folder, the user's own, shared with
// every other program and not the test's to fill: the test shows that the XDG
// folder has no say there, and moves nothing of the user's.
TEST(MigrationWithoutLocalAppDataTest, TheUsersDataFolderIsTheBase) {
  test::TempFolder data;
  test::ScopedEnv no_local("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  if (fs::exists(data_folder_base() / "Tessarn")) GTEST_SKIP() << "the user's own old data folder is there";
  fs::create_directory(data / "Tessarn");
  migrate_data_folder();
  EXPECT_TRUE(fs::is_directory(data / "Tessarn"));
  EXPECT_FALSE(fs::exists(data / "Wendloft"));
}
#else
TEST(MigrationWithoutLocalAppDataTest, TheUsersDataFolderIsTheBase) {
  test::TempFolder data;
  test::ScopedEnv no_local("LOCALAPPDATA", std::nullopt);
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  fs::create_directory(data / "Tessarn");
  migrate_data_folder();
  EXPECT_TRUE(fs::is_directory(data / "Wendloft"));
  EXPECT_FALSE(fs::exists(data / "Tessarn"));
}
#endif

TEST(RegistryEntriesTest, TheRunValueReplacesTheOldOneAndNamesTheProgramInQuotes) {
  test::FakeUserRegistry registry;
  registry.values[{kRun, "Tessarn"}] = "\"C:\\old.exe\"";
  register_start_at_logon(registry, "/opt/wendloft/wendloft");
  EXPECT_EQ(registry.calls, (std::vector<std::string>{"delete " + kRun + " [Tessarn]", "write " + kRun + " [Wendloft]"}));
  EXPECT_EQ(registry.values.at({kRun, "Wendloft"}), "\"/opt/wendloft/wendloft\"");
  EXPECT_FALSE(registry.values.contains({kRun, "Tessarn"}));
}

TEST(RegistryEntriesTest, TheSchemeValuesAreWrittenInOrderAndStopAtTheFirstFailure) {
  const std::vector<std::string> all = {"write " + kScheme + " []", "write " + kScheme + " [URL Protocol]",
                                        "write " + kScheme + "\\DefaultIcon []",
                                        "write " + kScheme + "\\shell\\open\\command []"};
  {
    test::FakeUserRegistry registry;
    EXPECT_TRUE(register_url_scheme(registry, "/opt/w/wendloft"));
    EXPECT_EQ(registry.calls, all);
    EXPECT_EQ(registry.values.at({kScheme, ""}), "URL:Wendloft");
    EXPECT_EQ(registry.values.at({kScheme, "URL Protocol"}), "");
    EXPECT_EQ(registry.values.at({kScheme + "\\DefaultIcon", ""}), "\"/opt/w/wendloft\",0");
    EXPECT_EQ(registry.values.at({kScheme + "\\shell\\open\\command", ""}), "\"/opt/w/wendloft\" \"%1\"");
  }
  for (std::size_t failing = 0; failing < all.size(); ++failing) {
    test::FakeUserRegistry registry;
    const std::vector<std::pair<std::string, std::string>> ids = {
        {kScheme, ""}, {kScheme, "URL Protocol"}, {kScheme + "\\DefaultIcon", ""},
        {kScheme + "\\shell\\open\\command", ""}};
    registry.failing.insert(ids[failing]);
    EXPECT_FALSE(register_url_scheme(registry, "/opt/w/wendloft"));
    EXPECT_EQ(registry.calls, std::vector<std::string>(all.begin(), all.begin() + failing + 1)) << failing;
  }
}

TEST(RegistryEntriesTest, AnUnknownProgramPathTouchesNoValue) {
  test::FakeUserRegistry registry;
  registry.values[{kRun, "Tessarn"}] = "\"C:\\old.exe\"";
  register_start_at_logon(registry, "");
  EXPECT_FALSE(register_url_scheme(registry, ""));
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(registry.values.at({kRun, "Tessarn"}), "\"C:\\old.exe\"");
}

#ifdef _WIN32
TEST(RegistryEntriesTest, AnUnknownProgramPathRegistersNothingThroughTheRealEntries) {
  // The user's registry is shared: what an installer put there must stay as it is.
  const auto before = test::read_agent_registry_entries();
  register_start_at_logon(platform::user_registry(), "");
  EXPECT_FALSE(register_url_scheme(platform::user_registry(), ""));
  EXPECT_EQ(test::read_agent_registry_entries(), before);
}
#else
TEST(RegistryEntriesTest, AnUnknownProgramPathRegistersNothingThroughTheRealEntries) {
  test::TempFolder home;
  test::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
  test::ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
  register_start_at_logon(platform::user_registry(), "");
  EXPECT_FALSE(register_url_scheme(platform::user_registry(), ""));
  EXPECT_FALSE(fs::exists(home / "config" / "autostart" / "wendloft.desktop"));
  EXPECT_FALSE(fs::exists(home / "config" / "mimeapps.list"));  // nothing of the scheme either
}
#endif

TEST(InstallIdTest, TheSameUserAndMachineGiveTheSameIdAndAMissingGuidLeavesTheColons) {
  test::FakeRegistry machine;
  EXPECT_EQ(derive_install_id(machine, "S-1-22-1-1000"), "0b9014af00fe86a2bf35936f50ad8329");
  machine.set_string("SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", u"0123456789abcdef0123456789abcdef");
  EXPECT_EQ(derive_install_id(machine, "S-1-22-1-1000"), "4992df03574b18bfb443ea235a8de7d7");
  EXPECT_EQ(derive_install_id(machine, "S-1-22-1-1000"), derive_install_id(machine, "S-1-22-1-1000"));
  EXPECT_NE(derive_install_id(machine, "S-1-22-1-1001"), derive_install_id(machine, "S-1-22-1-1000"));
}

class LoadAgentTest : public test::DataFolderTest {
 protected:
  LoadAgentTest() { fs::create_directories(data()); }
  LoadedAgent load() {
    return load_agent(AgentSources{.protection = protection,
                                   .machine_registry = machine,
                                   .user_sid = "S-1-22-1-1000",
                                   .wake_event = std::make_shared<test::FakeWakeEvent>(),
                                   .http = nullptr});
  }
  void save_signed_in(bool onboarded) {
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
    state.onboarding_complete = onboarded;
    save_state(state);
    ASSERT_TRUE(store_device_token(protection, "device-token"));
  }
  test::FakeDataProtection protection;
  test::FakeRegistry machine;
};

TEST_F(LoadAgentTest, WithoutAServerTheTokenIsNeverReadAndSettingsOpen) {
  ASSERT_TRUE(store_device_token(protection, "left-over"));
  LoadedAgent loaded = load();
  EXPECT_EQ(protection.unprotects, 0);
  EXPECT_FALSE(loaded.context->token.value);
  EXPECT_TRUE(settings_window_needed(*loaded.context));
  EXPECT_EQ(loaded.context->install_id, "0b9014af00fe86a2bf35936f50ad8329");
  EXPECT_EQ(loaded.context->os_label, "Windows 10 (0.0)");
}

TEST_F(LoadAgentTest, SettingsOpenForASignedInUserOnlyBeforeOnboardingIsDone) {
  for (const bool onboarded : {false, true}) {
    save_signed_in(onboarded);
    LoadedAgent loaded = load();
    EXPECT_EQ(loaded.context->token.value, "device-token");
    EXPECT_TRUE(is_signed_in(loaded.context->session));
    EXPECT_EQ(settings_window_needed(*loaded.context), !onboarded) << onboarded;
  }
}

TEST_F(LoadAgentTest, TheQueueIsLoadedWithItsPathAndSendsReachTheReturnedReceiver) {
  LoadedAgent loaded = load();
  EXPECT_EQ(loaded.context->queue.value.path, data() / "queue.json");
  send_agent_event(*loaded.context, "sign-in");
  EXPECT_EQ(loaded.nudges.receive(std::chrono::milliseconds(0)), "sign-in");
}

TEST_F(LoadAgentTest, AStopWritesAgainOnlyTheFilesWhoseLastSaveFailed) {
  LoadedAgent loaded = load();
  AgentContext& agent = *loaded.context;
  fs::create_directory(data() / "state.tmp");  // blocks the next state save
  fs::create_directory(data() / "queue.tmp");
  {
    std::lock_guard lock(agent.state.mutex);
    agent.state.value.onboarding_complete = true;
    save_state(agent.state.value);
    ASSERT_TRUE(last_state_save_failed());
  }
  {
    std::lock_guard lock(agent.queue.mutex);
    OutgoingEvent event;
    event.id = "e1";
    event.at = "2026-12-26T10:00:00.000Z";
    event.source = "example.com";
    event.category = "sexual";
    event.tier = "digest";
    event.score = 0.7;
    push_event(agent.queue.value, event);
    ASSERT_TRUE(agent.queue.value.last_save_failed);
  }
  fs::remove(data() / "state.tmp");
  fs::remove(data() / "queue.tmp");

  stop_agent(agent, "TERM");
  EXPECT_TRUE(agent_quitting.load());
  EXPECT_EQ(load_state(data() / "state.json").onboarding_complete, true);
  EXPECT_EQ(load_queue(data() / "queue.json").events.size(), 1u);
  EXPECT_NE(log_text().find("agent-quit signal=TERM"), std::string::npos);

  // Nothing failed since: a stop leaves the files alone.
  const auto written = fs::last_write_time(data() / "state.json");
  fs::remove(data() / "queue.json");
  stop_agent(agent, "HUP");
  EXPECT_EQ(fs::last_write_time(data() / "state.json"), written);
  EXPECT_FALSE(fs::exists(data() / "queue.json"));
}

}  // namespace
}  // namespace wendloft
