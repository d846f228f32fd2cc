// The settings window on Linux: a GTK 3 top-level window holding a WebKitGTK
// web view. The custom scheme is registered on the window's own web context,
// secure and CORS-enabled, so the page lives on "{scheme}://localhost". Scheme
// requests arrive on the main thread; their answers may come from any thread
// and are handed back to the main loop to finish the request.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "platform/settings_window.hpp"

namespace wendloft::platform {

namespace {

// A scheme request waiting for its answer; the request is finished, or released
// without an answer, on the main thread.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~PendingRequest() {
    if (request_ != nullptr) g_main_context_invoke(nullptr, release_request, request_);
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void answer(SchemeReply reply) {
    auto* answer = new Answer{std::exchange(request_, nullptr), std::move(reply)};
    g_main_context_invoke(nullptr, finish_request, answer);
  }

 private:
  struct Answer {
    WebKitURISchemeRequest* request;
    SchemeReply reply;
  };

  static gboolean release_request(gpointer request) {
    g_object_unref(request);
    return G_SOURCE_REMOVE;
  }

  static gboolean finish_request(gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    SchemeReply& reply = answer->reply;
    GBytes* bytes = g_bytes_new(reply.body.data(), reply.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply.body.size()));
    webkit_uri_scheme_response_set_status(response, reply.status, nullptr);
    const std::string content_type(reply.header("content-type"));
    if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(answer->request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    g_object_unref(answer->request);
    return G_SOURCE_REMOVE;
  }

  WebKitURISchemeRequest* request_;
};

std::string read_whole_stream(GInputStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  char buffer[16'384];
  gssize got = 0;
  while ((got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    body.append(buffer, static_cast<std::size_t>(got));
  return body;
}

GdkPixbuf* icon_pixbuf(const WindowSpec& spec) {
  const std::size_t expected = static_cast<std::size_t>(spec.icon_size) * spec.icon_size * 4;
  if (spec.icon_size == 0 || spec.icon_rgba.size() != expected) return nullptr;
  GBytes* pixels = g_bytes_new(spec.icon_rgba.data(), spec.icon_rgba.size());
  const int size = static_cast<int>(spec.icon_size);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
  g_bytes_unref(pixels);
  return pixbuf;
}

class GtkSettingsWindow final : public SettingsWindowSystem {
 public:
  bool create_window(const WindowSpec& spec) override {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window_ == nullptr) return false;
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, spec.title.c_str());
    gtk_window_set_default_size(window, spec.width, spec.height);
    GdkGeometry geometry{};
    geometry.min_width = spec.min_width;
    geometry.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    if (GdkPixbuf* icon = icon_pixbuf(spec)) {
      gtk_window_set_icon(window, icon);
      g_object_unref(icon);
    }
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    gtk_widget_show(window_);
    return true;
  }

  std::expected<void, std::string> create_web_view(WebViewSpec spec) override {
    handlers_ = std::move(spec.handlers);
    std::error_code error;
    std::filesystem::create_directories(spec.data_folder, error);
    std::filesystem::permissions(spec.data_folder, std::filesystem::perms::owner_all, error);
    const std::string data = spec.data_folder.string();
    const std::string cache = (spec.data_folder / "cache").string();
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    if (context == nullptr) return std::unexpected(std::string("no web context"));
    webkit_web_context_register_uri_scheme(context, spec.scheme.c_str(), on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, spec.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, spec.scheme.c_str());

    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_object_unref(context);
    if (view == nullptr) return std::unexpected(std::string("no web view"));
    view_ = WEBKIT_WEB_VIEW(view);
    // Developer tools, script and the background are set here; the default
    // context menu stays on. WebKitGTK has no status bar, zoom control or
    // autofill to turn off, and swipe navigation is off unless enabled.
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, spec.developer_tools);
    webkit_settings_set_enable_javascript(settings, TRUE);
    // Every window.open reaches the new-window handler (which refuses it), as
    // on the other platform, instead of being dropped without a user gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    const GdkRGBA background{spec.background.red / 255.0, spec.background.green / 255.0,
                             spec.background.blue / 255.0, spec.background.alpha / 255.0};
    webkit_web_view_set_background_color(view_, &background);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    gtk_container_add(GTK_CONTAINER(window_), view);
    gtk_widget_show(view);
    webkit_web_view_load_uri(view_, spec.page_address.c_str());
    return {};
  }

  int run_loop(std::function<LoopStep(WindowEvent)> handler) override {
    event_handler_ = std::move(handler);
    gtk_main();
    return exit_code_;
  }

  void release_window() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
  }

  void show_message(std::string_view text, std::string_view caption) override {
    const std::string message(text);
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self_pointer) {
    auto* self = static_cast<GtkSettingsWindow*>(self_pointer);
    if (!self->event_handler_) return TRUE;
    const LoopStep step = self->event_handler_(WindowEvent::close_requested);
    if (step.exit) {
      self->exit_code_ = step.exit_code;
      gtk_main_quit();
    }
    return TRUE;  // the window stays until the process ends
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_pointer) {
    auto* self = static_cast<GtkSettingsWindow*>(self_pointer);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SchemeRequest scheme_request{method != nullptr ? method : "GET",
                                 scheme_request_target(webkit_uri_scheme_request_get_uri(request)),
                                 read_whole_stream(webkit_uri_scheme_request_get_http_body(request))};
    auto pending = std::make_shared<PendingRequest>(request);
    self->handlers_.scheme_request(std::move(scheme_request),
                                   [pending](SchemeReply reply) { pending->answer(std::move(reply)); });
  }

  static std::string request_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? uri : "";
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self_pointer) {
    auto* self = static_cast<GtkSettingsWindow*>(self_pointer);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri = request_uri(action);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      self->handlers_.new_window(uri);
      webkit_policy_decision_ignore(decision);
    } else if (self->handlers_.navigation(uri)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self_pointer) {
    static_cast<GtkSettingsWindow*>(self_pointer)->handlers_.new_window(request_uri(action));
    return nullptr;
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebViewHandlers handlers_;
  std::function<LoopStep(WindowEvent)> event_handler_;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<SettingsWindowSystem> open_settings_window_system() { return std::make_unique<GtkSettingsWindow>(); }

}  // namespace wendloft::platform
