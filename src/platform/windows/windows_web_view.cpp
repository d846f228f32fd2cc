// The settings page's WebView2: the environment (user data folder), the
// controller inside the parent window, its settings and background, and the
// handlers. Scheme requests are deferred, answered on any thread, and finished
// on the window's thread when their answer message arrives.
#include "platform/windows/windows_web_view.hpp"

#include <shlwapi.h>
#include <wrl/client.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <functional>
#include <optional>

#include "platform/windows/windows_com_handler.hpp"
#include "platform/windows/windows_hresult.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_webview2_abi.hpp"

namespace wendloft::platform::win32 {

using Microsoft::WRL::ComPtr;
using namespace webview2;

namespace {

// The environment and the controller arrive through completion handlers that
// run from the window's message loop.
constexpr std::chrono::seconds kCreationLimit{60};

// Text the web view hands out, freed after reading.
std::string take_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = to_utf8(text);
  CoTaskMemFree(text);
  return utf8;
}

std::string read_stream(IStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  char buffer[16'384];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// Handles the window thread's messages until `done` holds or the time is up.
bool pump_until(const bool& done) {
  const auto end = std::chrono::steady_clock::now() + kCreationLimit;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {  // leave it for the loop that owns it
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

const wchar_t* reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200: return L"OK";
    case 204: return L"No Content";
    case 400: return L"Bad Request";
    case 401: return L"Unauthorized";
    case 403: return L"Forbidden";
    case 404: return L"Not Found";
    case 500: return L"Internal Server Error";
    case 503: return L"Service Unavailable";
    default: return L"Status";
  }
}

std::wstring header_lines(const SchemeReply& reply) {
  std::string lines;
  for (const auto& [name, value] : reply.headers) {
    if (!lines.empty()) lines += "\r\n";
    lines += name + ": " + value;
  }
  return to_wide(lines);
}

// One answer on its way to the window thread; no reply means released unanswered.
struct PostedAnswer {
  std::uint64_t id;
  std::optional<SchemeReply> reply;
};

// Goes with a scheme request to the page's handler; when dropped without an
// answer, the request is released on the window thread.
class Ticket {
 public:
  Ticket(HWND window, std::uint64_t id) : window_(window), id_(id) {}
  ~Ticket() {
    if (!answered_) post(std::nullopt);
  }
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  void answer(SchemeReply reply) {
    answered_ = true;
    post(std::move(reply));
  }

 private:
  void post(std::optional<SchemeReply> reply) {
    auto* answer = new PostedAnswer{id_, std::move(reply)};
    if (!PostMessageW(window_, kSchemeAnswerMessage, 0, reinterpret_cast<LPARAM>(answer))) delete answer;
  }

  HWND window_;
  std::uint64_t id_;
  bool answered_ = false;
};

struct PendingRequest {
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
};

}  // namespace

struct WebView2Host::State {
  HWND parent = nullptr;
  WebViewHandlers handlers;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> web_view;
  std::map<std::uint64_t, PendingRequest> pending;
  std::uint64_t next_id = 1;

  HRESULT on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    PendingRequest entry{args, nullptr};
    HRESULT result = args->get_Request(&request);
    if (SUCCEEDED(result)) result = args->GetDeferral(&entry.deferral);
    if (FAILED(result)) return result;
    LPWSTR uri = nullptr, method = nullptr;
    ComPtr<IStream> content;
    request->get_Uri(&uri);
    request->get_Method(&method);
    request->get_Content(&content);
    SchemeRequest scheme_request{take_text(method), scheme_request_target(take_text(uri)), read_stream(content.Get())};
    if (scheme_request.method.empty()) scheme_request.method = "GET";
    const std::uint64_t id = next_id++;
    pending.emplace(id, std::move(entry));
    auto ticket = std::make_unique<Ticket>(parent, id);
    handlers.scheme_request(std::move(scheme_request),
                            [ticket = std::move(ticket)](SchemeReply reply) { ticket->answer(std::move(reply)); });
    return S_OK;
  }

  void finish(PostedAnswer& answer) {
    const auto found = pending.find(answer.id);
    if (found == pending.end()) return;
    PendingRequest request = std::move(found->second);
    pending.erase(found);
    if (answer.reply) {
      const SchemeReply& reply = *answer.reply;
      ComPtr<IStream> body;
      body.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(reply.body.data()),
                                    static_cast<UINT>(reply.body.size())));
      ComPtr<ICoreWebView2WebResourceResponse> response;
      if (SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), reply.status, reason_phrase(reply.status),
                                                           header_lines(reply).c_str(), &response))) {
        request.args->put_Response(response.Get());
      }
    }
    request.deferral->Complete();
  }
};

WebView2Host::WebView2Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

WebView2Host::~WebView2Host() {
  if (state_->controller) state_->controller->Close();
}

void WebView2Host::fit() {
  RECT client{};
  GetClientRect(state_->parent, &client);
  state_->controller->put_Bounds(client);
}

void WebView2Host::finish(LPARAM answer) {
  const std::unique_ptr<PostedAnswer> posted(reinterpret_cast<PostedAnswer*>(answer));
  state_->finish(*posted);
}

void WebView2Host::discard(LPARAM answer) { delete reinterpret_cast<PostedAnswer*>(answer); }

HMODULE load_webview2_loader() {
  return LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::expected<EnvironmentStarter, std::string> loader_environment_starter() {
  HMODULE loader = load_webview2_loader();
  if (loader == nullptr) return std::unexpected("no WebView2 loader (WebView2Loader.dll): " + last_error_text());
  const auto create = reinterpret_cast<CreateEnvironmentWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  if (create == nullptr) return std::unexpected("the WebView2 loader has no environment: " + last_error_text());
  return [create](PCWSTR user_data_folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return create(nullptr, user_data_folder, nullptr, handler);
  };
}

namespace {

// Starts a creation that reports through a completion handler and waits for
// the report on the window thread. The handler keeps what it reports to, so a
// report after the wait gave up lands nowhere harmful.
template <typename HandlerInterface, typename Made>
std::expected<ComPtr<Made>, std::string> await_creation(const IID& handler_iid, const std::string& what,
                                                        const std::function<HRESULT(HandlerInterface*)>& start) {
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<Made> made;
  };
  auto outcome = std::make_shared<Outcome>();
  using Handler = ComHandler<HandlerInterface, HRESULT, Made*>;
  ComPtr<Handler> handler;
  handler.Attach(Handler::create(handler_iid, [outcome](HRESULT result, Made* made) {
    outcome->result = result;
    outcome->made = made;
    outcome->done = true;
    return S_OK;
  }));
  const HRESULT started = start(handler.Get());
  if (FAILED(started)) return std::unexpected(what + ": " + hresult_text(started));
  if (!pump_until(outcome->done)) return std::unexpected(what + ": no answer");
  if (FAILED(outcome->result)) return std::unexpected(what + ": " + hresult_text(outcome->result));
  if (!outcome->made) return std::unexpected(what + ": " + hresult_text(E_POINTER));
  return outcome->made;
}

std::expected<ComPtr<ICoreWebView2Environment>, std::string> create_environment(const WebViewSpec& wanted,
                                                                                const EnvironmentStarter& start) {
  const std::wstring data_folder = wanted.data_folder.wstring();
  return await_creation<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, ICoreWebView2Environment>(
      IID_EnvironmentCompletedHandler, "no WebView2 runtime",
      [&](ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
        return start(data_folder.c_str(), handler);
      });
}

std::expected<ComPtr<ICoreWebView2Controller>, std::string> create_controller(ICoreWebView2Environment& environment,
                                                                              HWND parent) {
  return await_creation<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller>(
      IID_ControllerCompletedHandler, "no web view",
      [&](ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
        return environment.CreateCoreWebView2Controller(parent, handler);
      });
}

// Developer tools as asked; status bar, zoom control, pinch zoom and swipe
// navigation off; script, default context menus, browser keys and autofill on.
// A settings interface the runtime lacks is passed over.
void apply_settings(ICoreWebView2Settings& settings, bool developer_tools) {
  settings.put_AreDevToolsEnabled(developer_tools ? TRUE : FALSE);
  settings.put_IsStatusBarEnabled(FALSE);
  settings.put_IsZoomControlEnabled(FALSE);
  settings.put_IsScriptEnabled(TRUE);
  settings.put_AreDefaultContextMenusEnabled(TRUE);
  ComPtr<ICoreWebView2Settings3> keys;
  if (SUCCEEDED(settings.QueryInterface(IID_Settings3, reinterpret_cast<void**>(keys.GetAddressOf()))))
    keys->put_AreBrowserAcceleratorKeysEnabled(TRUE);
  ComPtr<ICoreWebView2Settings4> autofill;
  if (SUCCEEDED(settings.QueryInterface(IID_Settings4, reinterpret_cast<void**>(autofill.GetAddressOf()))))
    autofill->put_IsGeneralAutofillEnabled(TRUE);
  ComPtr<ICoreWebView2Settings5> pinch;
  if (SUCCEEDED(settings.QueryInterface(IID_Settings5, reinterpret_cast<void**>(pinch.GetAddressOf()))))
    pinch->put_IsPinchZoomEnabled(FALSE);
  ComPtr<ICoreWebView2Settings6> swipe;
  if (SUCCEEDED(settings.QueryInterface(IID_Settings6, reinterpret_cast<void**>(swipe.GetAddressOf()))))
    swipe->put_IsSwipeNavigationEnabled(FALSE);
}

HRESULT add_handlers(WebView2Host::State& state, const std::string& scheme) {
  ICoreWebView2& web_view = *state.web_view.Get();
  EventToken token{};
  using Resources = ComHandler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                               ICoreWebView2WebResourceRequestedEventArgs*>;
  ComPtr<Resources> resources;
  resources.Attach(Resources::create(IID_WebResourceRequestedHandler,
                                     [&state](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                                       return state.on_resource_request(args);
                                     }));
  HRESULT result = web_view.add_WebResourceRequested(resources.Get(), &token);
  if (SUCCEEDED(result)) {
    const std::wstring filter = to_wide("http://" + scheme + ".localhost/*");
    result = web_view.AddWebResourceRequestedFilter(filter.c_str(), ResourceContext_All);
  }
  using Navigations = ComHandler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                 ICoreWebView2NavigationStartingEventArgs*>;
  ComPtr<Navigations> navigations;
  navigations.Attach(Navigations::create(
      IID_NavigationStartingHandler, [&state](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        LPWSTR uri = nullptr;
        args->get_Uri(&uri);
        if (!state.handlers.navigation(take_text(uri))) args->put_Cancel(TRUE);
        return S_OK;
      }));
  if (SUCCEEDED(result)) result = web_view.add_NavigationStarting(navigations.Get(), &token);
  using NewWindows = ComHandler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                ICoreWebView2NewWindowRequestedEventArgs*>;
  ComPtr<NewWindows> new_windows;
  new_windows.Attach(NewWindows::create(
      IID_NewWindowRequestedHandler, [&state](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        LPWSTR uri = nullptr;
        args->get_Uri(&uri);
        state.handlers.new_window(take_text(uri));
        args->put_Handled(TRUE);  // handled without a window: none opens
        return S_OK;
      }));
  if (SUCCEEDED(result)) result = web_view.add_NewWindowRequested(new_windows.Get(), &token);
  return result;
}

}  // namespace

std::expected<std::unique_ptr<WebView2Host>, std::string> WebView2Host::create(HWND parent, WebViewSpec wanted,
                                                                               const EnvironmentStarter& start) {
  auto state = std::make_unique<State>();
  state->parent = parent;
  state->handlers = std::move(wanted.handlers);
  auto environment = create_environment(wanted, start);
  if (!environment) return std::unexpected(environment.error());
  state->environment = std::move(*environment);
  auto controller = create_controller(*state->environment.Get(), parent);
  if (!controller) return std::unexpected(controller.error());
  state->controller = std::move(*controller);
  std::unique_ptr<WebView2Host> host(new WebView2Host(std::move(state)));
  State& made = *host->state_;

  HRESULT result = made.controller->get_CoreWebView2(&made.web_view);
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(result)) result = made.web_view->get_Settings(&settings);
  if (FAILED(result)) return std::unexpected("no web view: " + hresult_text(result));
  apply_settings(*settings.Get(), wanted.developer_tools);
  ComPtr<ICoreWebView2Controller2> background;
  if (SUCCEEDED(made.controller->QueryInterface(IID_Controller2, reinterpret_cast<void**>(background.GetAddressOf())))) {
    background->put_DefaultBackgroundColor(
        Color{wanted.background.alpha, wanted.background.red, wanted.background.green, wanted.background.blue});
  }
  host->fit();
  made.controller->put_IsVisible(TRUE);
  result = add_handlers(made, wanted.scheme);
  if (SUCCEEDED(result)) result = made.web_view->Navigate(to_wide(wanted.page_address).c_str());
  if (FAILED(result)) return std::unexpected("the web view cannot load the page: " + hresult_text(result));
  return host;
}

}  // namespace wendloft::platform::win32
