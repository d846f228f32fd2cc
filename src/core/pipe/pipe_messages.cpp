#include "core/pipe/pipe_messages.hpp"

#include <array>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace wendloft {
namespace {

constexpr std::array<std::string_view, 3> kRequestFields{"method", "path", "body"};
constexpr std::array<std::string_view, 2> kResponseFields{"status", "body"};

std::expected<json::Value, json::Error> any_value(const json::Value& value) { return value; }

void write_body(json::Writer& writer, const json::Value& body) {
  writer.key("body");
  writer.value(body);
}

}  // namespace

std::string write_request(const Request& request) {
  json::Writer writer;
  writer.begin_object();
  writer.key("method");
  writer.string(request.method);
  writer.key("path");
  writer.string(request.path);
  write_body(writer, request.body.value_or(json::Value::null_value()));
  writer.end_object();
  return writer.take();
}

std::string write_response(const Response& response) {
  json::Writer writer;
  writer.begin_object();
  writer.key("status");
  writer.unsigned_integer(response.status);
  write_body(writer, response.body);
  writer.end_object();
  return writer.take();
}

std::expected<Request, json::Error> read_request(std::string_view bytes) {
  auto value = json::parse(bytes);
  if (!value) return std::unexpected(value.error());
  Request request;
  json::Record record(*value, "struct Request", kRequestFields);
  record.required(0, request.method).required(1, request.path).optional_with(2, request.body, any_value);
  return record.finish(std::move(request));
}

std::expected<Response, json::Error> read_response(std::string_view bytes) {
  auto value = json::parse(bytes);
  if (!value) return std::unexpected(value.error());
  Response response;
  json::Record record(*value, "struct Response", kResponseFields);
  record.required(0, response.status).required_with(1, response.body, any_value);
  return record.finish(std::move(response));
}

}  // namespace wendloft
