#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/json/writer.hpp"
#include "core/pipe/pipe_messages.hpp"

namespace wendloft {
namespace {

// The body as compact text, or "absent".
std::string body_text(const std::optional<json::Value>& body) { return body ? json::to_compact(*body) : "absent"; }

TEST(RequestCodec, ReadsBothFormsAndRejectsWhatIsNoRequest) {
  struct Case {
    const char* name;
    const char* bytes;
    bool reads;
    const char* body = "";  // compact form of the body when it reads
  };
  const Case cases[] = {
      {"object with body", R"({"method":"POST","path":"/local/reset","body":{"b":1,"a":[2]}})", true, R"({"a":[2],"b":1})"},
      {"body missing", R"({"method":"GET","path":"/local/status"})", true, "absent"},
      {"body null", R"({"method":"GET","path":"/local/status","body":null})", true, "absent"},
      {"other members skipped", R"({"x":{"y":1},"path":"/p","method":"GET"})", true, "absent"},
      {"white space around", " \n{\"method\":\"GET\",\"path\":\"/p\"}\t\r\n", true, "absent"},
      {"array form", R"(["PUT","/local/developer",{"marqoGate":0.5}])", true, R"({"marqoGate":0.5})"},
      {"array form null body", R"(["GET","/p",null])", true, "absent"},
      {"array too short", R"(["GET","/p"])", false},
      {"array too long", R"(["GET","/p",null,1])", false},
      {"empty message", "", false},
      {"not JSON", "GET /local/status", false},
      {"method repeated", R"({"method":"GET","method":"POST","path":"/p"})", false},
      {"body repeated", R"({"method":"GET","path":"/p","body":1,"body":2})", false},
      {"trailing bytes", R"({"method":"GET","path":"/p"}x)", false},
      {"two documents", R"({"method":"GET","path":"/p"}{})", false},
      {"method missing", R"({"path":"/p"})", false},
      {"path not text", R"({"method":"GET","path":7})", false},
      {"a bare string", R"("GET")", false},
  };
  for (const auto& c : cases) {
    const auto request = read_request(c.bytes);
    ASSERT_EQ(request.has_value(), c.reads) << c.name;
    if (request) {
      EXPECT_EQ(body_text(request->body), c.body) << c.name;
    }
  }
}

TEST(RequestCodec, WritesDeclaredOrderWithNullForNoBody) {
  EXPECT_EQ(write_request({"GET", "/local/status?dev=1", std::nullopt}),
            R"({"method":"GET","path":"/local/status?dev=1","body":null})");
  auto body = json::Value::object();
  body.set("slot", json::Value::from_string("win-marqo")).set("a", json::Value::from_double(1));
  const std::string text = write_request({"POST", "/local/models/delete", body});
  EXPECT_EQ(text, R"({"method":"POST","path":"/local/models/delete","body":{"a":1.0,"slot":"win-marqo"}})");
  const auto back = read_request(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->method, "POST");
  EXPECT_EQ(back->path, "/local/models/delete");
  EXPECT_EQ(body_text(back->body), R"({"a":1.0,"slot":"win-marqo"})");
}

TEST(ResponseCodec, ReadsBothFormsWithinTheStatusRange) {
  struct Case {
    const char* name;
    const char* bytes;
    bool reads;
    int status = 0;
  };
  const Case cases[] = {
      {"object", R"({"status":200,"body":{}})", true, 200},
      {"null body", R"({"body":null,"status":204})", true, 204},
      {"array form", R"([503,{"error":"offline"}])", true, 503},
      {"largest status", R"({"status":65535,"body":null})", true, 65535},
      {"status 65536", R"({"status":65536,"body":null})", false},
      {"negative status", R"({"status":-1,"body":null})", false},
      {"fractional status", R"({"status":200.0,"body":null})", false},
      {"body missing", R"({"status":200})", false},
      {"status repeated", R"({"status":200,"status":201,"body":1})", false},
      {"trailing bytes", R"({"status":200,"body":1} 1)", false},
      {"array too short", R"([200])", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    const auto response = read_response(c.bytes);
    ASSERT_EQ(response.has_value(), c.reads) << c.name;
    if (response) {
      EXPECT_EQ(response->status, c.status) << c.name;
    }
  }
}

TEST(ResponseCodec, WritesStatusThenBodyWithSortedMembers) {
  auto body = json::Value::object();
  body.set("z", json::Value::from_bool(true)).set("error", json::Value::from_string("offline"));
  EXPECT_EQ(write_response({503, body}), R"({"status":503,"body":{"error":"offline","z":true}})");
  EXPECT_EQ(write_response({204, json::Value::null_value()}), R"({"status":204,"body":null})");
}

}  // namespace
}  // namespace wendloft
