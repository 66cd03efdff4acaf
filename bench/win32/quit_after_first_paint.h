// Ends a start-up timing of a Windows program at its first frame: the first paint of a top-level
// window asks the message loop to end, which it does once that paint has been dispatched.
#pragma once

#include <windows.h>

namespace osv::bench {

inline bool IsTopLevel(HWND window) {
  return GetParent(window) == nullptr && GetWindow(window, GW_OWNER) == nullptr;
}

// A paint taken from the queue.
inline LRESULT CALLBACK WatchQueue(int code, WPARAM remove, LPARAM message) {
  const MSG& m = *reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && remove == PM_REMOVE && m.message == WM_PAINT && IsTopLevel(m.hwnd)) {
    PostQuitMessage(0);
  }
  return CallNextHookEx(nullptr, code, remove, message);
}

// A paint sent straight to the window (UpdateWindow), once it has been handled.
inline LRESULT CALLBACK WatchSent(int code, WPARAM sender, LPARAM message) {
  const CWPRETSTRUCT& m = *reinterpret_cast<const CWPRETSTRUCT*>(message);
  if (code == HC_ACTION && m.message == WM_PAINT && IsTopLevel(m.hwnd)) PostQuitMessage(0);
  return CallNextHookEx(nullptr, code, sender, message);
}

// Installs the watch on the calling thread, the one whose loop shows the windows.
inline void QuitAfterFirstPaint() {
  SetWindowsHookExW(WH_GETMESSAGE, &WatchQueue, nullptr, GetCurrentThreadId());
  SetWindowsHookExW(WH_CALLWNDPROCRET, &WatchSent, nullptr, GetCurrentThreadId());
}

}  // namespace osv::bench
