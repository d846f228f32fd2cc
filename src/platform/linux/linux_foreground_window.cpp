// Foreground-window queries on X11 through EWMH properties: _NET_ACTIVE_WINDOW,
// _NET_WM_STATE (hidden), _NET_WM_NAME or WM_NAME, _NET_FRAME_EXTENTS and
// _NET_WM_PID. The frame bounds are the window's rectangle grown by its frame
// extents; without extents there are no frame bounds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unicode/unistr.h>

#include <cstring>
#include <vector>

#include "platform/foreground_window.hpp"
#include "platform/linux/x11_connection.hpp"

namespace wendloft::platform {

namespace {

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;  // for format 32: longs, as Xlib hands them out
  unsigned long items = 0;
};

std::optional<Property> read_property(Display* display, Window window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1 << 16, False, AnyPropertyType, &type, &format, &items,
                         &remaining, &data) != Success) {
    return std::nullopt;
  }
  std::optional<Property> found;
  if (type != None && data != nullptr) {
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    found = Property{type, format, std::vector<unsigned char>(data, data + items * unit), items};
  }
  if (data != nullptr) XFree(data);
  return found;
}

std::vector<long> longs_of(const std::optional<Property>& property) {
  std::vector<long> values;
  if (!property || property->format != 32) return values;
  values.resize(property->items);
  std::memcpy(values.data(), property->bytes.data(), property->items * sizeof(long));
  return values;
}

std::u16string utf16_of(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

class X11WindowSystem : public WindowSystem {
 public:
  std::optional<WindowHandle> foreground_window() override {
    if (!connect()) return std::nullopt;
    const std::vector<long> active = longs_of(read_property(display(), root(), atom("_NET_ACTIVE_WINDOW")));
    if (active.empty() || active.front() == 0) return std::nullopt;
    return static_cast<WindowHandle>(static_cast<unsigned long>(active.front()));
  }

  bool is_iconic(WindowHandle window) override {
    if (!connect()) return false;
    const Atom hidden = atom("_NET_WM_STATE_HIDDEN");
    for (const long state : longs_of(read_property(display(), window, atom("_NET_WM_STATE")))) {
      if (static_cast<Atom>(state) == hidden) return true;
    }
    const std::vector<long> wm_state = longs_of(read_property(display(), window, atom("WM_STATE")));
    return !wm_state.empty() && wm_state.front() == IconicState;
  }

  std::expected<std::u16string, WindowError> window_text(WindowHandle window, std::size_t buffer_units) override {
    if (!connect()) return std::unexpected(WindowError{"no X display"});
    std::optional<std::u16string> title = net_wm_name(window);
    if (!title) title = wm_name(window);
    if (!title) return std::unexpected(WindowError{"the window has no title"});
    if (buffer_units == 0) return std::u16string();
    if (title->size() > buffer_units - 1) title->resize(buffer_units - 1);
    return *title;
  }

  std::expected<DesktopRect, WindowError> extended_frame_bounds(WindowHandle window) override {
    if (!connect()) return std::unexpected(WindowError{"no X display"});
    // The extents first: without them the rectangle's three round trips would be spent for nothing.
    const std::vector<long> extents = longs_of(read_property(display(), window, atom("_NET_FRAME_EXTENTS")));
    if (extents.size() < 4) return std::unexpected(WindowError{"the window has no frame extents"});
    auto rect = window_rect(window);
    if (!rect) return rect;
    return DesktopRect{rect->left - static_cast<std::int32_t>(extents[0]),
                      rect->top - static_cast<std::int32_t>(extents[2]),
                      rect->right + static_cast<std::int32_t>(extents[1]),
                      rect->bottom + static_cast<std::int32_t>(extents[3])};
  }

  std::expected<DesktopRect, WindowError> window_rect(WindowHandle window) override {
    if (!connect()) return std::unexpected(WindowError{"no X display"});
    connection_->forget_errors();  // those of earlier queries, such as a gone window's
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display(), window, &attributes) == 0) {
      return std::unexpected(WindowError{"invalid window handle"});
    }
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display(), window, root(), 0, 0, &x, &y, &child)) {
      return std::unexpected(WindowError{"the window is on another screen"});
    }
    if (auto error = connection_->sync_error()) return std::unexpected(WindowError{*error});
    return DesktopRect{x, y, x + attributes.width, y + attributes.height};
  }

  std::optional<std::uint32_t> window_process_id(WindowHandle window) override {
    if (!connect()) return std::nullopt;
    const std::vector<long> pid = longs_of(read_property(display(), window, atom("_NET_WM_PID")));
    if (pid.empty() || pid.front() <= 0) return std::nullopt;
    return static_cast<std::uint32_t>(pid.front());
  }

 private:
  // Connects on first use, and again after the display could not be opened.
  bool connect() {
    if (connection_) return true;
    std::string ignored;
    connection_ = x11::Connection::open(ignored);
    return connection_ != nullptr;
  }
  Display* display() const { return connection_->display(); }
  Window root() const { return connection_->root(); }
  Atom atom(const char* name) { return XInternAtom(display(), name, False); }

  std::optional<std::u16string> net_wm_name(WindowHandle window) {
    const auto name = read_property(display(), window, atom("_NET_WM_NAME"));
    if (!name || name->format != 8 || name->type != atom("UTF8_STRING")) return std::nullopt;
    return utf16_of(icu::UnicodeString::fromUTF8(
        icu::StringPiece(reinterpret_cast<const char*>(name->bytes.data()), static_cast<int32_t>(name->items))));
  }

  std::optional<std::u16string> wm_name(WindowHandle window) {
    const auto name = read_property(display(), window, XA_WM_NAME);
    if (!name || name->format != 8) return std::nullopt;
    const char* bytes = reinterpret_cast<const char*>(name->bytes.data());
    const auto length = static_cast<int32_t>(name->items);
    if (name->type == atom("UTF8_STRING")) {
      return utf16_of(icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, length)));
    }
    if (name->type == XA_STRING) return utf16_of(icu::UnicodeString(bytes, length, "ISO-8859-1"));
    // COMPOUND_TEXT and the like: let Xlib convert.
    XTextProperty text{const_cast<unsigned char*>(name->bytes.data()), name->type, name->format, name->items};
    char** list = nullptr;
    int count = 0;
    std::optional<std::u16string> converted;
    if (Xutf8TextPropertyToTextList(display(), &text, &list, &count) >= Success && count > 0 && list != nullptr) {
      converted = utf16_of(icu::UnicodeString::fromUTF8(list[0]));
    }
    if (list != nullptr) XFreeStringList(list);
    return converted;
  }

  std::shared_ptr<x11::Connection> connection_;
};

}  // namespace

std::unique_ptr<WindowSystem> create_window_system() { return std::make_unique<X11WindowSystem>(); }

}  // namespace wendloft::platform
