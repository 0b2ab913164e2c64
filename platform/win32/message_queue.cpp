// The GUI thread's message queue: posted and input messages in arrival order, WM_QUIT and WM_PAINT
// made up when nothing else waits, and the calls that take messages out and hand them on. Qt's
// events are processed on every look at the queue; its handlers translate them into messages.
#include <QCoreApplication>
#include <QEventLoop>
#include <deque>

#include "internal/menu_bar.h"
#include "internal/qt_app.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// Messages sit in the deque, but quit is a flag and a code, so several PostQuitMessage calls
// before the quit is taken give one WM_QUIT with the latest code. Paint requests are not stored
// here at all: TakeFromQueue reads them from the window records.
struct Queue {
  std::deque<MSG> messages;
  bool quitPending = false;
  int quitCode = 0;
  struct KeyText {
    MSG key;
    std::string text;
    unsigned modifiers;
  };
  // Text and modifiers of recent key messages, oldest first. They are kept beside the queue
  // because a MSG has no field for them.
  std::deque<KeyText> keyTexts;
};

Queue& queue() {
  // Allocated once and not freed, so the queue stays usable while static objects are being
  // destroyed at exit.
  static Queue* q = new Queue;
  return *q;
}

bool InRange(UINT message, UINT low, UINT high) {
  if (low == 0 && high == 0) return true;
  return message >= low && message <= high;
}

// A null filter accepts everything, and the handle -1 accepts messages that belong to no window.
bool ForWindow(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return target == nullptr;
  // Climbing the parents lets a filter on a window accept its children's messages too. The climb
  // ends at the first window without WS_CHILD, so a top-level window's messages do not match the
  // filter of the window that owns it.
  for (Window* w = FindWindowRecord(target); w; w = FindWindowRecord(w->Parent)) {
    if (w->Handle == filter) return true;
    if (!(w->Style & WS_CHILD)) break;
  }
  return false;
}

MSG Make(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = MessageTime();
  GetCursorPos(&m.pt);
  return m;
}

void ProcessQtEvents(bool wait) {
  if (!QCoreApplication::instance()) return;
  // Widgets of destroyed windows go once no handler of theirs can be on the stack.
  if (SendDepth() == 0) {
    // processEvents can leave deferred deletions pending when it is called outside the event loop
    // they were posted in, so they are flushed by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeForgottenRecords();
  }
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

// Takes the next message that matches the filter, without looking at Qt.
bool TakeFromQueue(LPMSG msg, HWND window, UINT low, UINT high, bool remove) {
  auto& q = queue();
  // Scans from the oldest message. Those that fail the filter keep their place and order for a
  // later call.
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (!InRange(it->message, low, high) || !ForWindow(it->hwnd, window)) continue;
    *msg = *it;
    if (remove) q.messages.erase(it);
    return true;
  }
  // Reached when no queued message matches, so messages posted before or after the quit are still
  // delivered ahead of it.
  if (q.quitPending && InRange(WM_QUIT, low, high)) {
    *msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quitPending = false;
    return true;
  }
  // WM_PAINT stays until the window procedure validates the window.
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (!w || !w->NeedsPaint || w->Destroying || !InRange(WM_PAINT, low, high) || !ForWindow(h, window)) continue;
    // NeedsPaint is left set for a hidden widget, so its WM_PAINT comes once the widget is
    // visible.
    if (w->Widget && !w->Widget->isVisible()) continue;
    *msg = Make(h, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

DWORD MessageTime() { return static_cast<DWORD>(NowMs()); }

size_t QueueLength() { return queue().messages.size() + (queue().quitPending ? 1 : 0); }

MSG PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  queue().messages.push_back(Make(window, message, wParam, lParam));
  return queue().messages.back();
}

// Merges a move with the last message if that is a move for the same window, so a slow program
// gets the newest position instead of a backlog. Move, move, click, move leaves three messages:
// the click keeps the moves on either side of it apart, and the order of input holds.
void PostMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  auto& q = queue();
  if (!q.messages.empty() && q.messages.back().message == WM_MOUSEMOVE && q.messages.back().hwnd == window) {
    q.messages.back() = Make(window, WM_MOUSEMOVE, wParam, lParam);
    return;
  }
  PostToQueue(window, WM_MOUSEMOVE, wParam, lParam);
}

void DropQueuedFor(HWND window) {
  auto& m = queue().messages;
  // erase returns the element after the removed one, which keeps the iterator valid. Messages of
  // child windows have their own handle and stay.
  for (auto it = m.begin(); it != m.end();) it = (it->hwnd == window) ? m.erase(it) : it + 1;
}

// Both halves are needed: the WM_NULL gives a message loop something to take, and the Qt event
// ends a processEvents call that is blocked waiting for more events.
void WakeQueue() {
  PostToQueue(nullptr, WM_NULL, 0, 0);
  if (QCoreApplication::instance()) QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
}

void RememberKey(const MSG& keyMessage, const std::string& text, unsigned modifiers) {
  auto& k = queue().keyTexts;
  k.push_back({keyMessage, text, modifiers});
  while (k.size() > 64) k.pop_front();
}

// Finds a key by comparing window, message, both parameters and time, so the MSG given to
// RememberKey must equal the queued one, time stamp included. The search runs from the newest
// entry, and a match is not removed, so translating a message twice gives the same text.
bool RecallKey(const MSG& m, std::string* text, unsigned* modifiers) {
  for (auto it = queue().keyTexts.rbegin(); it != queue().keyTexts.rend(); ++it) {
    const MSG& k = it->key;
    if (k.hwnd == m.hwnd && k.message == m.message && k.wParam == m.wParam && k.lParam == m.lParam && k.time == m.time) {
      if (text) *text = it->text;
      if (modifiers) *modifiers = it->modifiers;
      return true;
    }
  }
  return false;
}

void RunModalLoopImpl(bool (*done)(void*), void* context) {
  auto& q = queue();
  // Asked again before each message, so once the phase is done the remaining messages stay queued
  // for the outer loop.
  while (!done(context)) {
    MSG msg;
    if (TakeFromQueue(&msg, nullptr, 0, 0, true)) {
      if (msg.message == WM_QUIT) {
        // The outer loop must still see it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (!QCoreApplication::instance()) break;
    // Blocks in Qt only while the phase is unfinished and the queue is empty. Otherwise the loop
    // could sleep although it had something to act on.
    ProcessQtEvents(!done(context) && q.messages.empty());
  }
}

void DispatchPendingMessages() {
  MSG msg;
  // The limit ends the loop when handlers keep posting, or when a window procedure does not
  // validate its window and so gets WM_PAINT again and again.
  for (int i = 0; i < 10000 && TakeFromQueue(&msg, nullptr, 0, 0, true); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace qm::win32

using namespace qm::win32;

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // While a menu holds the keyboard the program's loop does not run (the menu's loop does).
  WaitOutMenuLoop();
  // Polled without waiting, so input that arrived since the last call has become messages before
  // the queue is searched.
  ProcessQtEvents(false);
  return TakeFromQueue(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Has three results: -1 for a null msg, an unknown window or no Qt application, 0 for WM_QUIT and
// 1 for other messages. A loop that tests for non-zero therefore keeps running on -1.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (window && !FindWindowRecord(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    WaitOutMenuLoop();
    ProcessQtEvents(false);
    if (TakeFromQueue(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!QCoreApplication::instance()) {
      // Without a window system nothing can ever arrive: fail instead of waiting forever.
      *msg = MSG{};
      return -1;
    }
    // Sleeps only after a poll found no match. The event that ends the wait may yield no matching
    // message, hence the loop.
    ProcessQtEvents(true);
  }
}

// TRUE after a wait means that Qt had something to process, not that a message is there. The
// caller has to look at the queue again.
BOOL WaitMessage() {
  auto& q = queue();
  if (!q.messages.empty() || q.quitPending) return TRUE;
  if (!QCoreApplication::instance()) return FALSE;
  ProcessQtEvents(true);
  return TRUE;
}

// Only marks the quit as pending. The modal loops call this again to put back a WM_QUIT they have
// taken.
void PostQuitMessage(int exitCode) {
  queue().quitPending = true;
  queue().quitCode = exitCode;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !FindWindowRecord(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostToQueue(window, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Counts nested sends, and the destructor lowers the count on every way out. ProcessQtEvents
  // frees widgets and records at depth 0 only, so a message loop run inside a window procedure
  // does not free what its callers still use.
  struct Depth {
    Depth() { ++SendDepth(); }
    ~Depth() { --SendDepth(); }
  } depth;
  // A control or dialog without a procedure of its own gets the built-in handling; once one is
  // set, messages go there instead.
  if (w->Kind == WindowKind::Control && !w->Procedure) return ControlProcedure(*w, message, wParam, lParam);
  if (w->Kind == WindowKind::Dialog && !w->Procedure) return DefaultDialogProcedure(*w, message, wParam, lParam);
  return CallWindowProcA(w->Procedure, window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* msg) {
  // A message without a window, such as the WM_NULL of WakeQueue, has no procedure to go to and
  // ends here.
  if (!msg || !msg->hwnd) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!procedure) return 0;
  return procedure(window, message, wParam, lParam);
}

// US layout: the character a key gives when the press carried no text of its own.
static char CharacterOf(WPARAM key, bool shift) {
  // Letter key codes equal the ASCII capitals, and adding 32 gives the small letter: 65 'A'
  // becomes 97 'a'.
  if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key + 32);
  // The string holds the shifted digits in order from 0, so '2' picks index 2, '@'.
  if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : static_cast<char>(key);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    default: return 0;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  std::string text;
  // Text remembered with the key wins, even when it is empty. The US table serves key messages
  // that were not remembered, such as those the program posts itself.
  if (!RecallKey(*msg, &text, nullptr)) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const char c = CharacterOf(msg->wParam, shift);
    if (c) text.assign(1, c);
  }
  if (text.empty()) return FALSE;
  // The characters come next, before anything queued after the key.
  const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  auto& m = queue().messages;
  size_t at = 0;
  // Each byte becomes one message, and the rising index keeps them in order: "ab" goes to places 0
  // and 1. Reading the bytes as unsigned keeps 0xE9 at 233 in wParam instead of a sign-extended
  // value.
  for (unsigned char c : text) {
    MSG ch = *msg;
    ch.message = charMessage;
    ch.wParam = c;
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(at++), ch);
  }
  return TRUE;
}
