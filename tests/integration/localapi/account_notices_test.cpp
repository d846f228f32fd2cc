// Sign-out, monitoring-off and account deletion against the local server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/writer.hpp"
#include "core/localapi/account_notices.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/fault.hpp"
#include "support/fake_session_host.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

using devserver::Fault;

class AccountNoticesTest : public test::LocalServerTest {
 protected:
  AccountNoticesTest() : local_app_data_("LOCALAPPDATA", base_.path().string()) {
    sync_round = [this](bool sharing, std::string_view reason) {
      steps.push_back("sync sharing=" + std::string(sharing ? "true" : "false") + " reason=" + std::string(reason) +
                      " notices=" + std::to_string(notices_sent()));
    };
  }

  void sign_in() {
    const std::string token = register_account("sam");
    host.state_value.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    host.token = token;
    ASSERT_TRUE(store_device_token(host.protection, token));
  }
  std::size_t notices_sent() const {
    std::size_t count = 0;
    for (const auto& request : server_->requests())
      if (request.target == "/v1/monitoring") ++count;
    return count;
  }
  std::string last_notice_body() const {
    std::string body;
    for (const auto& request : server_->requests())
      if (request.target == "/v1/monitoring") body = request.body;
    return body;
  }
  std::string log() const { return test::read_file(base_.path() / "Wendloft" / "wendloft.log"); }
  State saved() const { return load_state(base_.path() / "Wendloft" / "state.json"); }

  test::TempFolder base_;
  test::ScopedEnv local_app_data_;
  test::FakeSessionHost host;
  std::vector<std::string> steps;
  LastSyncRound sync_round;
};

TEST_F(AccountNoticesTest, SignOutSyncsThenSendsTheAccountOffNoticeThenSignsOut) {
  sign_in();
  user_sign_out(host, *http_, sync_round);
  EXPECT_EQ(steps, std::vector<std::string>{"sync sharing=false reason=sign-out notices=0"});
  EXPECT_EQ(last_notice_body(), R"({"source":"account","state":"off"})");
  EXPECT_FALSE(host.token);
  const std::string text = log();
  const auto notice = text.find("monitoring-account-off ok=true");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_GT(text.find("auth-signed-out reason=user"), notice);
}

TEST_F(AccountNoticesTest, SignOutGoesOnWhenTheServerIsDownOrThereIsNoSession) {
  sign_in();
  server_->faults().set("POST", "/v1/monitoring", Fault::close_without_reply());
  user_sign_out(host, *http_, sync_round);
  EXPECT_NE(log().find("monitoring-account-off ok=false"), std::string::npos);
  EXPECT_FALSE(host.token);

  // Signed out already: no notice and no line of its own, the local sign-out all the same.
  const std::size_t before = server_->requests().size();
  user_sign_out(host, *http_, sync_round);
  EXPECT_EQ(server_->requests().size(), before);
  const std::string text = log();
  EXPECT_EQ(text.find("monitoring-account-off"), text.rfind("monitoring-account-off"));
  EXPECT_NE(text.find("auth-signed-out reason=user"), text.rfind("auth-signed-out reason=user"));
}

TEST_F(AccountNoticesTest, AnAcceptedScreenOffNoticeIsRememberedThenTheLastRoundRuns) {
  sign_in();
  report_monitoring_off(host, *http_, sync_round, "uninstall");
  EXPECT_EQ(last_notice_body(), R"({"source":"screen","state":"off"})");
  EXPECT_EQ(steps, std::vector<std::string>{"sync sharing=false reason=uninstall notices=1"});
  EXPECT_NE(log().find("monitoring-screen-off reason=uninstall ok=true emailed=false"), std::string::npos);
  EXPECT_TRUE(saved().reported_off);
  EXPECT_TRUE(host.token);
}

TEST_F(AccountNoticesTest, ARefusedScreenOffNoticeLeavesTheMarkAlone) {
  sign_in();
  server_->faults().set("POST", "/v1/monitoring", Fault::reply(500));
  report_monitoring_off(host, *http_, sync_round, "quit");
  EXPECT_NE(log().find("monitoring-screen-off reason=quit ok=false emailed=false"), std::string::npos);
  EXPECT_FALSE(host.state_value.reported_off);
  EXPECT_EQ(steps.size(), 1u);

  // Signed out: no notice, no line, an idle last round.
  host.token.reset();
  steps.clear();
  report_monitoring_off(host, *http_, sync_round, "uninstall");
  EXPECT_EQ(steps, std::vector<std::string>{"sync sharing=false reason=uninstall notices=1"});
  EXPECT_EQ(log().find("reason=uninstall"), std::string::npos);
}

TEST_F(AccountNoticesTest, DeletingTheAccountSignsOutOnlyWhenTheServerAgrees) {
  struct Case {
    const char* name;
    std::optional<Fault> fault;
    int status;
    const char* body;
    bool signed_in_after;
  };
  const Case cases[] = {
      {"500 without a body", Fault::reply(500), 500, R"({"error":"http"})", true},
      {"500 with a code", Fault::reply(500, R"({"error":"busy"})"), 500, R"({"error":"busy"})", true},
      {"401", Fault::reply(401, R"({"error":"expired"})"), 401, R"({"error":"unauthorized"})", true},
      {"no reply", Fault::close_without_reply(), 503, R"({"error":"offline"})", true},
      {"accepted (204)", std::nullopt, 200, "{}", false},
  };
  sign_in();
  for (const auto& c : cases) {
    server_->faults().clear();
    if (c.fault) server_->faults().set("DELETE", "/v1/account", *c.fault);
    const Response reply = delete_account(host, *http_);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_EQ(json::to_compact(reply.body), c.body) << c.name;
    EXPECT_EQ(host.token.has_value(), c.signed_in_after) << c.name;
  }
  EXPECT_NE(log().find("auth-signed-out reason=account-deleted"), std::string::npos);
  EXPECT_TRUE(steps.empty());
  const Response again = delete_account(host, *http_);
  EXPECT_EQ(again.status, 401);
}

}  // namespace
}  // namespace wendloft
