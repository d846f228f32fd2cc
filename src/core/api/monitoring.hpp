#pragma once
// The monitoring notice: tells the server that screen monitoring went on or off.
#include <expected>
#include <string_view>

#include "core/api/api_client.hpp"

namespace wendloft {

struct MonitoringResponse {
  bool emailed = false;  // the partners were e-mailed about this notice
};
std::expected<MonitoringResponse, json::Error> read_monitoring_response(const json::Value& value);

// POST "v1/monitoring" {"source":..,"state":..}: whether the partners were
// e-mailed; a 2xx body that is no MonitoringResponse is Transport.
std::expected<bool, RequestError> post_monitoring(const ApiSession& session, std::string_view source,
                                                  std::string_view state);

}  // namespace wendloft
