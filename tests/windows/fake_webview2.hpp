#pragma once
// A stand-in for the WebView2 runtime, in process: an environment, controller,
// web view and settings that record what the settings window asks of them, and
// the event arguments a test hands to the handlers the window registered.
// Objects belong to the test; their reference counts only count.
#include <windows.h>
#include <shlwapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_webview2_abi.hpp"

namespace wendloft::testing {

namespace wv = platform::win32::webview2;

// A slot the settings window never calls.
#define FAKE_SLOT(name) \
  HRESULT STDMETHODCALLTYPE name() override { return E_NOTIMPL; }

template <typename Interface>
class FakeCom : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || answers(iid)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  ULONG references = 1;

 protected:
  virtual bool answers(REFIID) { return false; }
};

inline LPWSTR co_text(const std::string& text) {
  const std::wstring wide = platform::win32::to_wide(text);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
  return copy;
}

inline std::string read_all(IStream* stream) {
  std::string bytes;
  char buffer[4096];
  ULONG got = 0;
  while (stream != nullptr && SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  return bytes;
}

class FakeSettings final : public FakeCom<wv::ICoreWebView2Settings6> {
 public:
  std::map<std::string, BOOL> set;  // every put, by property

#define FAKE_PROPERTY(name)                                                    \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL*) override { return E_NOTIMPL; }   \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {                  \
    set[#name] = value;                                                        \
    return S_OK;                                                               \
  }
  FAKE_PROPERTY(IsScriptEnabled)
  FAKE_PROPERTY(IsWebMessageEnabled)
  FAKE_PROPERTY(AreDefaultScriptDialogsEnabled)
  FAKE_PROPERTY(IsStatusBarEnabled)
  FAKE_PROPERTY(AreDevToolsEnabled)
  FAKE_PROPERTY(AreDefaultContextMenusEnabled)
  FAKE_PROPERTY(AreHostObjectsAllowed)
  FAKE_PROPERTY(IsZoomControlEnabled)
  FAKE_PROPERTY(IsBuiltInErrorPageEnabled)
  FAKE_PROPERTY(AreBrowserAcceleratorKeysEnabled)
  FAKE_PROPERTY(IsPasswordAutosaveEnabled)
  FAKE_PROPERTY(IsGeneralAutofillEnabled)
  FAKE_PROPERTY(IsPinchZoomEnabled)
  FAKE_PROPERTY(IsSwipeNavigationEnabled)
#undef FAKE_PROPERTY
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }

 protected:
  bool answers(REFIID iid) override {
    return iid == wv::IID_Settings3 || iid == wv::IID_Settings4 || iid == wv::IID_Settings5 || iid == wv::IID_Settings6;
  }
};

class FakeWebView final : public FakeCom<wv::ICoreWebView2> {
 public:
  FakeSettings settings;
  std::vector<std::string> navigated;
  std::vector<std::string> filters;
  wv::ICoreWebView2NavigationStartingEventHandler* navigation_starting = nullptr;
  wv::ICoreWebView2NewWindowRequestedEventHandler* new_window_requested = nullptr;
  wv::ICoreWebView2WebResourceRequestedEventHandler* resource_requested = nullptr;

  HRESULT STDMETHODCALLTYPE get_Settings(wv::ICoreWebView2Settings** out) override {
    settings.AddRef();
    *out = &settings;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigated.push_back(platform::win32::to_utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(wv::ICoreWebView2NavigationStartingEventHandler* handler,
                                                   wv::EventToken*) override {
    return keep(navigation_starting, handler);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(wv::ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   wv::EventToken*) override {
    return keep(new_window_requested, handler);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(wv::ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     wv::EventToken*) override {
    return keep(resource_requested, handler);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, wv::ResourceContext context) override {
    filters.push_back(platform::win32::to_utf8(uri) + (context == wv::ResourceContext_All ? " all" : " some"));
    return S_OK;
  }

  FAKE_SLOT(get_Source) FAKE_SLOT(NavigateToString) FAKE_SLOT(remove_NavigationStarting)
  FAKE_SLOT(add_ContentLoading) FAKE_SLOT(remove_ContentLoading) FAKE_SLOT(add_SourceChanged)
  FAKE_SLOT(remove_SourceChanged) FAKE_SLOT(add_HistoryChanged) FAKE_SLOT(remove_HistoryChanged)
  FAKE_SLOT(add_NavigationCompleted) FAKE_SLOT(remove_NavigationCompleted) FAKE_SLOT(add_FrameNavigationStarting)
  FAKE_SLOT(remove_FrameNavigationStarting) FAKE_SLOT(add_FrameNavigationCompleted)
  FAKE_SLOT(remove_FrameNavigationCompleted) FAKE_SLOT(add_ScriptDialogOpening) FAKE_SLOT(remove_ScriptDialogOpening)
  FAKE_SLOT(add_PermissionRequested) FAKE_SLOT(remove_PermissionRequested) FAKE_SLOT(add_ProcessFailed)
  FAKE_SLOT(remove_ProcessFailed) FAKE_SLOT(AddScriptToExecuteOnDocumentCreated)
  FAKE_SLOT(RemoveScriptToExecuteOnDocumentCreated) FAKE_SLOT(ExecuteScript) FAKE_SLOT(CapturePreview)
  FAKE_SLOT(Reload) FAKE_SLOT(PostWebMessageAsJson) FAKE_SLOT(PostWebMessageAsString) FAKE_SLOT(add_WebMessageReceived)
  FAKE_SLOT(remove_WebMessageReceived) FAKE_SLOT(CallDevToolsProtocolMethod) FAKE_SLOT(get_BrowserProcessId)
  FAKE_SLOT(get_CanGoBack) FAKE_SLOT(get_CanGoForward) FAKE_SLOT(GoBack) FAKE_SLOT(GoForward)
  FAKE_SLOT(GetDevToolsProtocolEventReceiver) FAKE_SLOT(Stop) FAKE_SLOT(remove_NewWindowRequested)
  FAKE_SLOT(add_DocumentTitleChanged) FAKE_SLOT(remove_DocumentTitleChanged) FAKE_SLOT(get_DocumentTitle)
  FAKE_SLOT(AddHostObjectToScript) FAKE_SLOT(RemoveHostObjectFromScript) FAKE_SLOT(OpenDevToolsWindow)
  FAKE_SLOT(add_ContainsFullScreenElementChanged) FAKE_SLOT(remove_ContainsFullScreenElementChanged)
  FAKE_SLOT(get_ContainsFullScreenElement) FAKE_SLOT(remove_WebResourceRequested)

 private:
  template <typename Handler>
  static HRESULT keep(Handler*& slot, Handler* handler) {
    handler->AddRef();
    slot = handler;
    return S_OK;
  }
};

class FakeController final : public FakeCom<wv::ICoreWebView2Controller2> {
 public:
  FakeWebView web_view;
  std::vector<RECT> bounds;
  bool visible = false;
  bool closed = false;
  std::optional<wv::Color> background;

  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    visible = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds.push_back(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv::ICoreWebView2** out) override {
    web_view.AddRef();
    *out = &web_view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(wv::Color colour) override {
    background = colour;
    return S_OK;
  }
  FAKE_SLOT(get_IsVisible) FAKE_SLOT(get_Bounds) FAKE_SLOT(get_ZoomFactor) FAKE_SLOT(put_ZoomFactor)
  FAKE_SLOT(add_ZoomFactorChanged) FAKE_SLOT(remove_ZoomFactorChanged) FAKE_SLOT(SetBoundsAndZoomFactor)
  FAKE_SLOT(MoveFocus) FAKE_SLOT(add_MoveFocusRequested) FAKE_SLOT(remove_MoveFocusRequested) FAKE_SLOT(add_GotFocus)
  FAKE_SLOT(remove_GotFocus) FAKE_SLOT(add_LostFocus) FAKE_SLOT(remove_LostFocus) FAKE_SLOT(add_AcceleratorKeyPressed)
  FAKE_SLOT(remove_AcceleratorKeyPressed) FAKE_SLOT(get_ParentWindow) FAKE_SLOT(put_ParentWindow)
  FAKE_SLOT(NotifyParentWindowPositionChanged) FAKE_SLOT(get_DefaultBackgroundColor)

 protected:
  bool answers(REFIID iid) override { return iid == wv::IID_Controller2; }
};

class FakeResponse final : public FakeCom<wv::ICoreWebView2WebResourceResponse> {
 public:
  int status = 0;
  std::string reason, headers, body;
};

class FakeEnvironment final : public FakeCom<wv::ICoreWebView2Environment> {
 public:
  FakeController controller;
  std::vector<std::unique_ptr<FakeResponse>> responses;
  HWND parent = nullptr;

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND window, wv::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    parent = window;
    return handler->Invoke(S_OK, &controller);
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      wv::ICoreWebView2WebResourceResponse** out) override {
    auto response = std::make_unique<FakeResponse>();
    response->status = status;
    response->reason = platform::win32::to_utf8(reason);
    response->headers = platform::win32::to_utf8(headers);
    response->body = read_all(content);
    *out = response.get();
    responses.push_back(std::move(response));
    return S_OK;
  }
};

class FakeDeferral final : public FakeCom<wv::ICoreWebView2Deferral> {
 public:
  int completed = 0;
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completed;
    return S_OK;
  }
};

class FakeRequest final : public FakeCom<wv::ICoreWebView2WebResourceRequest> {
 public:
  std::string uri, method, content;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_text(uri), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return *out = co_text(method), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    *out = content.empty() ? nullptr
                           : SHCreateMemStream(reinterpret_cast<const BYTE*>(content.data()),
                                               static_cast<UINT>(content.size()));
    return S_OK;
  }
};

class FakeResourceArgs final : public FakeCom<wv::ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  FakeRequest request;
  FakeDeferral deferral;
  wv::ICoreWebView2WebResourceResponse* response = nullptr;
  HRESULT STDMETHODCALLTYPE get_Request(wv::ICoreWebView2WebResourceRequest** out) override {
    request.AddRef();
    return *out = &request, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(wv::ICoreWebView2WebResourceResponse**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Response(wv::ICoreWebView2WebResourceResponse* value) override {
    return response = value, S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(wv::ICoreWebView2Deferral** out) override {
    deferral.AddRef();
    return *out = &deferral, S_OK;
  }
};

class FakeNavigationArgs final : public FakeCom<wv::ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit FakeNavigationArgs(std::string uri) : uri(std::move(uri)) {}
  std::string uri;
  bool cancelled = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_text(uri), S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override { return cancelled = value != FALSE, S_OK; }
};

class FakeNewWindowArgs final : public FakeCom<wv::ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit FakeNewWindowArgs(std::string uri) : uri(std::move(uri)) {}
  std::string uri;
  bool handled = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = co_text(uri), S_OK; }
  HRESULT STDMETHODCALLTYPE put_NewWindow(wv::ICoreWebView2*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(wv::ICoreWebView2**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { return handled = value != FALSE, S_OK; }
};

#undef FAKE_SLOT

}  // namespace wendloft::testing
