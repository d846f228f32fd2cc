// HTTP through libcurl: one easy handle per request, HTTP/1.1, no redirects,
// TLS verification on, exactly the caller's header lines.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/http.hpp"

namespace wendloft::platform {
namespace {

struct Transfer {
  CURL* handle = nullptr;
  const BodySink* sink = nullptr;
  bool stream = false;
  bool stopped_by_sink = false;
  bool skipped_body = false;
};

bool is_success(long status) { return status >= 200 && status <= 299; }

// In stream mode a final reply outside 200-299 ends at its blank header line,
// before any of its body is waited for or read.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t total = size * count;
  const std::string_view line(data, total);
  if (!transfer.stream || (line != "\r\n" && line != "\n")) return total;
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || is_success(status)) return total;  // 1xx: the final reply follows
  transfer.skipped_body = true;
  return 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t total = size * count;
  if (total == 0) return 0;
  for (size_t offset = 0; offset < total; offset += MAX_SINK_CHUNK_BYTES) {
    const size_t length = std::min(MAX_SINK_CHUNK_BYTES, total - offset);
    if (!(*transfer.sink)(std::string_view(data + offset, length))) {
      transfer.stopped_by_sink = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  return total;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) return false;
    list = next;
    return true;
  }
};

struct EasyHandle {
  CURL* handle = curl_easy_init();
  ~EasyHandle() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

std::string target_url(const HttpExchange& request) {
  std::string url = request.secure ? "https://" : "http://";
  const bool ipv6 = request.host.find(':') != std::string::npos;
  if (ipv6) url += '[';
  url += request.host;
  if (ipv6) url += ']';
  url += ':' + std::to_string(request.port);
  url += request.path;
  return url;
}

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(HttpSettings settings) : settings_(std::move(settings)) {}

  void close_http_session() override { open_ = false; }

  std::optional<std::uint16_t> exchange(const HttpExchange& request, const BodySink& sink) override {
    if (!open_) return std::nullopt;
    EasyHandle easy;
    if (easy.handle == nullptr) return std::nullopt;
    CURL* curl = easy.handle;

    HeaderList headers;
    for (const auto& line : request.headers) {
      if (!headers.add(line)) return std::nullopt;
    }
    // Without these curl would add "Expect: 100-continue" to larger bodies and a
    // form Content-Type to bodiless POSTs; the caller's lines are the whole set.
    if (!headers.add("Expect:")) return std::nullopt;
    const bool has_content_type = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& line) {
      return line.starts_with("Content-Type:");
    });
    if (!has_content_type && !headers.add("Content-Type:")) return std::nullopt;

    Transfer transfer{curl, &sink, request.stream};
    const std::string url = target_url(request);
    const std::string& method = request.method;

    bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(settings_.connect_timeout.count())) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                                static_cast<long>(std::max<std::int64_t>(1, settings_.stall_timeout.count()))) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(MAX_SINK_CHUNK_BYTES)) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
    if (method == "GET" && !request.body) {
      ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    } else {
      // Also a GET with a body: the body options alone would turn it into a POST.
      ok = ok && curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
    }
    if (method == "HEAD") ok = ok && curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) == CURLE_OK;
    if (request.body) {
      ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                  static_cast<curl_off_t>(request.body->size())) == CURLE_OK;
      ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data()) == CURLE_OK;
    } else if (method == "POST" || method == "PUT") {
      // An empty body with "Content-Length: 0", as a bodiless POST or PUT needs.
      ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0)) == CURLE_OK;
      ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "") == CURLE_OK;
    }
    if (!ok) return std::nullopt;

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return std::nullopt;
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.skipped_body)) return std::nullopt;
    if (status < 100 || status > 65'535) return std::nullopt;
    return static_cast<std::uint16_t>(status);
  }

 private:
  HttpSettings settings_;
  std::atomic<bool> open_{true};
};

}  // namespace

std::unique_ptr<HttpTransport> open_http_transport(const HttpSettings& settings) {
  static std::once_flag once;
  static bool initialised = false;
  std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  if (!initialised) return nullptr;
  return std::make_unique<CurlTransport>(settings);
}

}  // namespace wendloft::platform
