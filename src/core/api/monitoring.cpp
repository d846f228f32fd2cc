#include "core/api/monitoring.hpp"

#include <array>

#include "core/api/reply_record.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace wendloft {

std::expected<MonitoringResponse, json::Error> read_monitoring_response(const json::Value& value) {
  static constexpr std::array<std::string_view, 1> kFields{"emailed"};
  MonitoringResponse response;
  json::Record record(value, "struct MonitoringResponse", kFields);
  record.required(0, response.emailed);
  return record.finish(response);
}

std::expected<bool, RequestError> post_monitoring(const ApiSession& session, std::string_view source,
                                                  std::string_view state) {
  json::Writer writer;
  writer.begin_object();
  writer.key("source");
  writer.string(source);
  writer.key("state");
  writer.string(state);
  writer.end_object();
  auto body = api_request(session, "POST", "v1/monitoring", writer.text());
  if (!body) return std::unexpected(body.error());
  auto response = read_reply(*body, read_monitoring_response);
  if (!response) return std::unexpected(RequestError::transport());
  return response->emailed;
}

}  // namespace wendloft
