// The server's small reply records: the error body and the monitoring reply.
#include "core/api/api_client.hpp"
#include "core/api/monitoring.hpp"
#include "core/api/reply_record.hpp"
#include "core/api/request_error.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(api_replies) {
  (void)read_reply(input, read_monitoring_response);
  const auto error = read_reply(input, read_error_body);
  if (!error) return;
  // The server's code reaches log lines through the error text form: no line breaks.
  const std::string text = to_text(RequestError::http(400, error->error));
  fuzz::require(text.find('\n') == std::string::npos && text.find('\r') == std::string::npos,
                "the error text form stays on one line");
}

}  // namespace
}  // namespace wendloft
