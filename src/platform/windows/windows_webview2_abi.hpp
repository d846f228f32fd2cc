#pragma once
// The WebView2 interfaces the settings window calls, declared in our own words
// in the runtime's method order, and the loader's entry point. Methods we
// never call keep their slots with loose parameter types; interfaces we only
// pass along are opaque.
#include <windows.h>
#include <objidl.h>

namespace wendloft::platform::win32::webview2 {

struct EventToken {
  INT64 value;
};

struct Color {
  BYTE a, r, g, b;
};

enum ResourceContext : INT32 { ResourceContext_All = 0 };

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

struct ICoreWebView2Deferral : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2WebResourceResponse : IUnknown {};

struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// The event handlers and completion handlers: delegates with one Invoke.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};

struct ICoreWebView2Settings : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) = 0;
};
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) = 0;
};
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL) = 0;
};
struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL) = 0;
};
struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
  virtual HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL) = 0;
};
struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
  virtual HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL) = 0;
};

// A slot we never call: keeps the methods after it in their places.
#define WENDLOFT_UNUSED_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name() = 0

struct ICoreWebView2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  WENDLOFT_UNUSED_SLOT(get_Source);
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  WENDLOFT_UNUSED_SLOT(NavigateToString);
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                           EventToken* token) = 0;
  WENDLOFT_UNUSED_SLOT(remove_NavigationStarting);
  WENDLOFT_UNUSED_SLOT(add_ContentLoading);
  WENDLOFT_UNUSED_SLOT(remove_ContentLoading);
  WENDLOFT_UNUSED_SLOT(add_SourceChanged);
  WENDLOFT_UNUSED_SLOT(remove_SourceChanged);
  WENDLOFT_UNUSED_SLOT(add_HistoryChanged);
  WENDLOFT_UNUSED_SLOT(remove_HistoryChanged);
  WENDLOFT_UNUSED_SLOT(add_NavigationCompleted);
  WENDLOFT_UNUSED_SLOT(remove_NavigationCompleted);
  WENDLOFT_UNUSED_SLOT(add_FrameNavigationStarting);
  WENDLOFT_UNUSED_SLOT(remove_FrameNavigationStarting);
  WENDLOFT_UNUSED_SLOT(add_FrameNavigationCompleted);
  WENDLOFT_UNUSED_SLOT(remove_FrameNavigationCompleted);
  WENDLOFT_UNUSED_SLOT(add_ScriptDialogOpening);
  WENDLOFT_UNUSED_SLOT(remove_ScriptDialogOpening);
  WENDLOFT_UNUSED_SLOT(add_PermissionRequested);
  WENDLOFT_UNUSED_SLOT(remove_PermissionRequested);
  WENDLOFT_UNUSED_SLOT(add_ProcessFailed);
  WENDLOFT_UNUSED_SLOT(remove_ProcessFailed);
  WENDLOFT_UNUSED_SLOT(AddScriptToExecuteOnDocumentCreated);
  WENDLOFT_UNUSED_SLOT(RemoveScriptToExecuteOnDocumentCreated);
  WENDLOFT_UNUSED_SLOT(ExecuteScript);
  WENDLOFT_UNUSED_SLOT(CapturePreview);
  WENDLOFT_UNUSED_SLOT(Reload);
  WENDLOFT_UNUSED_SLOT(PostWebMessageAsJson);
  WENDLOFT_UNUSED_SLOT(PostWebMessageAsString);
  WENDLOFT_UNUSED_SLOT(add_WebMessageReceived);
  WENDLOFT_UNUSED_SLOT(remove_WebMessageReceived);
  WENDLOFT_UNUSED_SLOT(CallDevToolsProtocolMethod);
  WENDLOFT_UNUSED_SLOT(get_BrowserProcessId);
  WENDLOFT_UNUSED_SLOT(get_CanGoBack);
  WENDLOFT_UNUSED_SLOT(get_CanGoForward);
  WENDLOFT_UNUSED_SLOT(GoBack);
  WENDLOFT_UNUSED_SLOT(GoForward);
  WENDLOFT_UNUSED_SLOT(GetDevToolsProtocolEventReceiver);
  WENDLOFT_UNUSED_SLOT(Stop);
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventToken* token) = 0;
  WENDLOFT_UNUSED_SLOT(remove_NewWindowRequested);
  WENDLOFT_UNUSED_SLOT(add_DocumentTitleChanged);
  WENDLOFT_UNUSED_SLOT(remove_DocumentTitleChanged);
  WENDLOFT_UNUSED_SLOT(get_DocumentTitle);
  WENDLOFT_UNUSED_SLOT(AddHostObjectToScript);
  WENDLOFT_UNUSED_SLOT(RemoveHostObjectFromScript);
  WENDLOFT_UNUSED_SLOT(OpenDevToolsWindow);
  WENDLOFT_UNUSED_SLOT(add_ContainsFullScreenElementChanged);
  WENDLOFT_UNUSED_SLOT(remove_ContainsFullScreenElementChanged);
  WENDLOFT_UNUSED_SLOT(get_ContainsFullScreenElement);
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                             EventToken* token) = 0;
  WENDLOFT_UNUSED_SLOT(remove_WebResourceRequested);
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, ResourceContext context) = 0;
};

struct ICoreWebView2Controller : IUnknown {
  WENDLOFT_UNUSED_SLOT(get_IsVisible);
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  WENDLOFT_UNUSED_SLOT(get_Bounds);
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  WENDLOFT_UNUSED_SLOT(get_ZoomFactor);
  WENDLOFT_UNUSED_SLOT(put_ZoomFactor);
  WENDLOFT_UNUSED_SLOT(add_ZoomFactorChanged);
  WENDLOFT_UNUSED_SLOT(remove_ZoomFactorChanged);
  WENDLOFT_UNUSED_SLOT(SetBoundsAndZoomFactor);
  WENDLOFT_UNUSED_SLOT(MoveFocus);
  WENDLOFT_UNUSED_SLOT(add_MoveFocusRequested);
  WENDLOFT_UNUSED_SLOT(remove_MoveFocusRequested);
  WENDLOFT_UNUSED_SLOT(add_GotFocus);
  WENDLOFT_UNUSED_SLOT(remove_GotFocus);
  WENDLOFT_UNUSED_SLOT(add_LostFocus);
  WENDLOFT_UNUSED_SLOT(remove_LostFocus);
  WENDLOFT_UNUSED_SLOT(add_AcceleratorKeyPressed);
  WENDLOFT_UNUSED_SLOT(remove_AcceleratorKeyPressed);
  WENDLOFT_UNUSED_SLOT(get_ParentWindow);
  WENDLOFT_UNUSED_SLOT(put_ParentWindow);
  WENDLOFT_UNUSED_SLOT(NotifyParentWindowPositionChanged);
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  WENDLOFT_UNUSED_SLOT(get_DefaultBackgroundColor);
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color colour) = 0;
};

struct ICoreWebView2Environment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
};

#undef WENDLOFT_UNUSED_SLOT

// The loader's entry point in WebView2Loader.dll.
using CreateEnvironmentWithOptions = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

inline constexpr IID IID_Controller2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr IID IID_Settings3 = {0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
inline constexpr IID IID_Settings4 = {0xcb56846c, 0x4168, 0x4d53, {0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2}};
inline constexpr IID IID_Settings5 = {0x183e7052, 0x1d03, 0x43a0, {0xab, 0x99, 0x98, 0xe0, 0x43, 0xb6, 0x6b, 0x39}};
inline constexpr IID IID_Settings6 = {0x11cb3acd, 0x9bc8, 0x43b8, {0x83, 0xbf, 0xf4, 0x07, 0x53, 0x71, 0x4f, 0x87}};
inline constexpr IID IID_EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID IID_ControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID IID_NavigationStartingHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr IID IID_NewWindowRequestedHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr IID IID_WebResourceRequestedHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};

}  // namespace wendloft::platform::win32::webview2
