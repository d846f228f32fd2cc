// wendloft-pipe METHOD PATH [BODY]
// wendloft-pipe --raw
//
// Sends one request to the running agent over its local socket, as the
// settings window does, and prints the reply as compact JSON on one line. BODY
// is JSON text (absent: null). With --raw, standard input's bytes are the whole
// message and the reply's bytes are printed as they came.
// Exit codes: 0 a reply came, 2 bad arguments or BODY not JSON, 3 no reply.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "platform/environment.hpp"

namespace {

constexpr int kBadArguments = 2;
constexpr int kNoReply = 3;

int usage() {
  std::fputs("usage: wendloft-pipe METHOD PATH [BODY]\n       wendloft-pipe --raw < MESSAGE\n", stderr);
  return kBadArguments;
}

int send_raw() {
  const std::string message{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto reply = wendloft::pipe_exchange(wendloft::platform::system_local_pipes(), message);
  if (!reply || reply->empty()) return kNoReply;
  std::fwrite(reply->data(), 1, reply->size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = wendloft::platform::program_arguments(argc, argv);
  if (args.size() == 2 && args[1] == "--raw") return send_raw();
  if (args.size() < 3 || args.size() > 4) return usage();
  wendloft::Request request{args[1], args[2], std::nullopt};
  if (args.size() == 4) {
    auto body = wendloft::json::parse(args[3]);
    if (!body) {
      std::fprintf(stderr, "wendloft-pipe: BODY is not JSON: %s\n", body.error().message.c_str());
      return kBadArguments;
    }
    if (!body->is_null()) request.body = std::move(*body);
  }
  const auto response = wendloft::pipe_request(wendloft::platform::system_local_pipes(), request);
  if (!response) return kNoReply;
  std::printf("%s\n", wendloft::write_response(*response).c_str());
  return 0;
}
