// The notification-area icon of the agent window (Shell_NotifyIconW, icon id
// 1, NOTIFYICON_VERSION_4), its popup menu, balloons and the quit question. The
// question is a message box on a thread of its own, so the window thread goes
// on; its answer comes back as the answer message. The pipe
// "wendloft-tray-{session}" takes scripted clicks, as the Linux tray's FIFO does.
#include "platform/local_pipe.hpp"
#include "platform/tray.hpp"
#include "platform/windows/windows_message_window.hpp"  // <windows.h> after the platform's names

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/windows/windows_bitmap.hpp"
#include "platform/windows/windows_text.hpp"
#include "platform/windows/windows_tray_control.hpp"

namespace wendloft::platform {

namespace {

constexpr UINT ICON_ID = 1;

// The full record of Windows Vista on, as the shell expects it.
static_assert(sizeof(NOTIFYICONDATAW) == 976);

// `text` in `field`, cut to what fits with its terminating zero.
template <std::size_t N>
void copy_text(wchar_t (&field)[N], std::string_view text) {
  const std::wstring wide = win32::to_wide(text);
  const std::size_t length = std::min(wide.size(), N - 1);
  std::copy_n(wide.data(), length, field);
  field[length] = L'\0';
}

// A 32-bit top-down DIB from the pixmap and an all-zero mask, so that the alpha
// channel alone shapes the icon; null when it cannot be made.
HICON make_icon(const std::optional<IconPixmap>& pixmap) {
  if (!pixmap || pixmap->size == 0 || pixmap->argb.size() != std::size_t{pixmap->size} * pixmap->size * 4) return nullptr;
  const int size = static_cast<int>(pixmap->size);
  const BITMAPINFO info = top_down_bgra_bitmap_info(size, size);
  void* bits = nullptr;
  const HBITMAP colour = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (colour == nullptr) return nullptr;
  auto* bgra = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < pixmap->argb.size(); i += 4) {
    bgra[i + 0] = pixmap->argb[i + 3];
    bgra[i + 1] = pixmap->argb[i + 2];
    bgra[i + 2] = pixmap->argb[i + 1];
    bgra[i + 3] = pixmap->argb[i + 0];
  }
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((size + 15) / 16 * 2) * size, 0);
  const HBITMAP mask = ::CreateBitmap(size, size, 1, 1, zeros.data());
  ICONINFO parts{TRUE, 0, 0, mask, colour};
  const HICON icon = mask != nullptr ? ::CreateIconIndirect(&parts) : nullptr;
  if (mask != nullptr) ::DeleteObject(mask);
  ::DeleteObject(colour);
  return icon;
}

class Win32Tray final : public Tray {
 public:
  Win32Tray(HWND window, const TrayMessages& messages, std::unique_ptr<win32::TrayControl> control)
      : window_(window), messages_(messages), control_(std::move(control)) {}

  ~Win32Tray() override {
    control_.reset();
    close_question();
  }
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  std::uint32_t icon_size() override { return static_cast<std::uint32_t>(std::max(::GetSystemMetrics(SM_CXSMICON), 0)); }

  bool add(const TrayIconRecord& record) override {
    NOTIFYICONDATAW data = icon_data(record);
    const bool added = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    data.uVersion = NOTIFYICON_VERSION_4;
    if (added) ::Shell_NotifyIconW(NIM_SETVERSION, &data);
    if (data.hIcon != nullptr) ::DestroyIcon(data.hIcon);  // the shell keeps its own copy
    return added;
  }

  bool modify(const TrayIconRecord& record) override {
    NOTIFYICONDATAW data = icon_data(record);
    const bool modified = ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (data.hIcon != nullptr) ::DestroyIcon(data.hIcon);
    return modified;
  }

  bool remove() override {
    NOTIFYICONDATAW data = base_data();
    return ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
  }

  bool show_balloon(std::string_view title, std::string_view text, BalloonKind kind) override {
    NOTIFYICONDATAW data = base_data();
    data.uFlags = NIF_INFO;
    copy_text(data.szInfoTitle, title);
    copy_text(data.szInfo, text);
    data.dwInfoFlags = kind == BalloonKind::warning ? NIIF_WARNING : NIIF_INFO;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  }

  // Tracks the menu at the cursor; the chosen item arrives as WM_COMMAND.
  void show_menu(const std::vector<TrayMenuItem>& items) override {
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    for (const auto& item : items) {
      if (item.label.empty()) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      ::AppendMenuW(menu, MF_STRING | (item.greyed ? MF_GRAYED : 0), item.command, win32::to_wide(item.label).c_str());
      if (item.is_default) ::SetMenuDefaultItem(menu, item.command, FALSE);
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(window_);
    ::TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window_, nullptr);
    ::PostMessageW(window_, WM_NULL, 0, 0);
    ::DestroyMenu(menu);
  }

  void ask(std::string_view text, std::string_view caption) override {
    close_question();
    auto question = std::make_shared<Question>();
    question->text = win32::to_wide(text);
    question->caption = win32::to_wide(caption);
    question_ = question;
    question_thread_ = std::thread([question, window = window_, answer = messages_.answer] {
      question->thread_id = ::GetCurrentThreadId();
      const int chosen = ::MessageBoxW(window, question->text.c_str(), question->caption.c_str(),
                                       MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND);
      question->finished = true;
      if (!question->dropped) ::PostMessageW(window, answer, chosen == IDOK ? IDOK : IDCANCEL, 0);
    });
  }

  // Cancels the box, also one that is only about to appear, and waits for its thread.
  void close_question() override {
    if (!question_thread_.joinable()) return;
    question_->dropped = true;
    for (int tries = 0; tries < 500 && !question_->finished; ++tries) {
      if (const DWORD thread = question_->thread_id) ::EnumThreadWindows(thread, &cancel_box, 0);
      // The box sends its owner, this thread's window, messages as it closes.
      MSG sent;
      ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    }
    if (question_->finished) {
      question_thread_.join();
    } else {
      question_thread_.detach();
    }
    question_.reset();
  }

 private:
  struct Question {
    std::wstring text;
    std::wstring caption;
    std::atomic<DWORD> thread_id{0};
    std::atomic<bool> dropped{false};
    std::atomic<bool> finished{false};
  };

  static BOOL CALLBACK cancel_box(HWND box, LPARAM) {
    ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }

  NOTIFYICONDATAW base_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = ICON_ID;
    return data;
  }

  NOTIFYICONDATAW icon_data(const TrayIconRecord& record) const {
    NOTIFYICONDATAW data = base_data();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = messages_.callback;
    data.hIcon = make_icon(record.icon);
    copy_text(data.szTip, record.tooltip);
    return data;
  }

  HWND window_;
  TrayMessages messages_;
  std::unique_ptr<win32::TrayControl> control_;
  std::shared_ptr<Question> question_;
  std::thread question_thread_;
};

}  // namespace

std::unique_ptr<Tray> open_tray(MessageWindow& window, const TrayMessages& messages, std::uint32_t session,
                                std::function<void(std::string)> log) {
  auto control = win32::open_tray_control(window, messages, session, log);
  return std::make_unique<Win32Tray>(win32::native_window(window), messages, std::move(control));
}

}  // namespace wendloft::platform
