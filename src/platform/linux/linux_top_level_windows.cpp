// Top-level windows on X11, with or without a window manager: the root
// window's children, and under a reparenting manager the client windows (those
// with WM_STATE) inside its frames. Titles and process ids are read as the
// foreground-window backend reads them; restore maps, raises and asks the
// manager for _NET_ACTIVE_WINDOW; close sends WM_DELETE_WINDOW.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unicode/unistr.h>

#include "platform/linux/x11_connection.hpp"
#include "platform/top_level_windows.hpp"

namespace wendloft::platform {

namespace {

std::vector<Window> children_of(Display* display, Window parent) {
  Window root = None, parent_of = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display, parent, &root, &parent_of, &children, &count) != 0 && children != nullptr)
    found.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return found;
}

bool has_property(Display* display, Window window, Atom name) {
  int count = 0;
  Atom* names = XListProperties(display, window, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = names[i] == name;
  if (names != nullptr) XFree(names);
  return found;
}

class X11TopLevelWindows final : public TopLevelWindows {
 public:
  std::vector<TitledWindow> find_titled(std::string_view title) override {
    std::vector<TitledWindow> found;
    if (!connect()) return found;
    const icu::UnicodeString wanted_text = icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), title.size()));
    const std::u16string wanted(wanted_text.getBuffer(), static_cast<std::size_t>(wanted_text.length()));
    for (const Window window : client_windows()) {
      const auto text = queries_->window_text(window, wanted.size() + 2);
      if (!text || *text != wanted) continue;
      found.push_back({window, queries_->window_process_id(window)});
    }
    connection_->forget_errors();  // windows that went away meanwhile
    return found;
  }

  void restore_and_raise(WindowHandle window) override {
    if (!connect()) return;
    XMapRaised(display(), window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // asked for by a tool on the user's behalf
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    connection_->sync_error();
  }

  void post_close(WindowHandle window) override {
    if (!connect()) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display(), window, False, NoEventMask, &event);
    connection_->sync_error();
  }

 private:
  bool connect() {
    if (connection_) return true;
    std::string ignored;
    connection_ = x11::Connection::open(ignored);
    if (connection_) queries_ = create_window_system();
    return connection_ != nullptr;
  }
  Display* display() const { return connection_->display(); }

  std::vector<Window> client_windows() {
    const Atom wm_state = XInternAtom(display(), "WM_STATE", False);
    std::vector<Window> clients;
    for (const Window top : children_of(display(), connection_->root())) {
      clients.push_back(top);
      if (has_property(display(), top, wm_state)) continue;
      for (const Window inner : children_of(display(), top))
        if (has_property(display(), inner, wm_state)) clients.push_back(inner);
    }
    return clients;
  }

  std::shared_ptr<x11::Connection> connection_;
  std::unique_ptr<WindowSystem> queries_;
};

}  // namespace

std::unique_ptr<TopLevelWindows> open_top_level_windows() { return std::make_unique<X11TopLevelWindows>(); }

}  // namespace wendloft::platform
