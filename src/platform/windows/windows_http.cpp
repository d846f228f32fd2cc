// HTTP through WinHTTP: one synchronous session for the process, a connection
// and a request handle per exchange, no redirects, no automatic log-on, the
// system's certificate checks, exactly the caller's header lines. Time-outs are
// set on each request handle, where every WinHTTP honours them.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <vector>

#include "platform/http.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {
namespace {

using win32::to_wide;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

bool is_success(DWORD status) { return status >= 200 && status <= 299; }

int timeout_ms(std::chrono::milliseconds value) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(value.count(), 1, 0x7FFFFFFF));
}

// Name resolution and connection share the caller's connect time-out; sending
// and every wait for reply bytes get the stall time-out.
bool set_request_timeouts(HINTERNET request, const HttpSettings& settings) {
  const int connect = timeout_ms(settings.connect_timeout / 2);
  const int stall = timeout_ms(std::max<std::chrono::milliseconds>(settings.stall_timeout, std::chrono::seconds(1)));
  if (::WinHttpSetTimeouts(request, connect, connect, stall, stall) == FALSE) return false;
  // The wait for the reply's headers is a time-out of its own.
  DWORD headers = static_cast<DWORD>(stall);
  return ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers, sizeof headers) != FALSE;
}

// The request never answers an authentication challenge with the user's
// credentials; such a reply reaches the caller as its status.
void refuse_automatic_logon(HINTERNET request) {
  DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  ::WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof policy);
}

std::wstring header_block(const std::vector<std::string>& lines) {
  std::string block;
  for (const auto& line : lines) block += line + "\r\n";
  return to_wide(block);
}

bool send(HINTERNET request, const HttpExchange& exchange) {
  const std::wstring headers = header_block(exchange.headers);
  const LPCWSTR header_text = headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str();
  const auto header_length = static_cast<DWORD>(headers.size());
  const auto body_length = static_cast<DWORD>(exchange.body ? exchange.body->size() : 0);
  void* body = body_length > 0 ? const_cast<char*>(exchange.body->data()) : WINHTTP_NO_REQUEST_DATA;
  if (::WinHttpSendRequest(request, header_text, header_length, body, body_length, body_length, 0) == FALSE)
    return false;
  return ::WinHttpReceiveResponse(request, nullptr) != FALSE;
}

std::optional<std::uint16_t> status_of(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) == FALSE)
    return std::nullopt;
  if (status < 100 || status > 65'535) return std::nullopt;
  return static_cast<std::uint16_t>(status);
}

std::optional<std::uint64_t> content_length_of(HINTERNET request) {
  wchar_t text[32];
  DWORD size = sizeof text;
  if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                            WINHTTP_NO_HEADER_INDEX) == FALSE)
    return std::nullopt;
  wchar_t* end = nullptr;
  const std::uint64_t length = std::wcstoull(text, &end, 10);
  if (end == text || *end != L'\0') return std::nullopt;
  return length;
}

// The body in pieces of at most 64 KiB until a read of 0 bytes ends it. A
// connection that ends before the announced length is a broken reply, not a
// short body.
bool read_body(HINTERNET request, const BodySink& sink) {
  const auto announced = content_length_of(request);
  std::vector<char> buffer(MAX_SINK_CHUNK_BYTES);
  std::uint64_t total = 0;
  for (;;) {
    DWORD count = 0;
    if (::WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &count) == FALSE) return false;
    if (count == 0) return !announced || total == *announced;
    total += count;
    if (!sink(std::string_view(buffer.data(), count))) return false;
  }
}

class WinHttpTransport final : public HttpTransport {
 public:
  WinHttpTransport(HINTERNET session, HttpSettings settings) : session_(session), settings_(std::move(settings)) {}
  ~WinHttpTransport() override { close_http_session(); }

  void close_http_session() override {
    if (HINTERNET session = session_.exchange(nullptr)) ::WinHttpCloseHandle(session);
  }

  std::optional<std::uint16_t> exchange(const HttpExchange& exchange, const BodySink& sink) override {
    HINTERNET session = session_.load();
    if (session == nullptr) return std::nullopt;
    InternetHandle connection(::WinHttpConnect(session, to_wide(exchange.host).c_str(), exchange.port, 0));
    if (!connection) return std::nullopt;
    InternetHandle request(::WinHttpOpenRequest(connection.get(), to_wide(exchange.method).c_str(),
                                                to_wide(exchange.path).c_str(), nullptr, WINHTTP_NO_REFERER,
                                                WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                exchange.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request || !set_request_timeouts(request.get(), settings_)) return std::nullopt;
    refuse_automatic_logon(request.get());
    if (!send(request.get(), exchange)) return std::nullopt;
    const auto status = status_of(request.get());
    if (!status) return std::nullopt;
    if (exchange.stream && !is_success(*status)) return status;
    if (!read_body(request.get(), sink)) return std::nullopt;
    return status;
  }

 private:
  std::atomic<HINTERNET> session_;
  const HttpSettings settings_;
};

}  // namespace

std::unique_ptr<HttpTransport> open_http_transport(const HttpSettings& settings) {
  HINTERNET session = ::WinHttpOpen(to_wide(settings.user_agent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return nullptr;
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (::WinHttpSetOption(session, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never) == FALSE) {
    ::WinHttpCloseHandle(session);
    return nullptr;
  }
  return std::make_unique<WinHttpTransport>(session, settings);
}

}  // namespace wendloft::platform
