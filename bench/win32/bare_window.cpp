// The yardstick for osvedit.exe's start: a plain window of the main window's size with one
// static control per control of its layout, each showing that control's caption, in the system's
// default look; it ends at its first painted frame.
#include <windows.h>

#include <string>

#include "bench/win32/quit_after_first_paint.h"
#include "editor/window_layout.h"
#include "win32/wide_text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  osv::bench::QuitAfterFirstPaint();
  WNDCLASSW type{};
  type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
  };
  type.hInstance = instance;
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = L"osvBareWindow";
  RegisterClassW(&type);
  const osv::editor::WindowLayout& layout = osv::editor::MainWindowLayout();
  const osv::editor::PixelRect size = layout.size.Pixels();
  HWND window = CreateWindowExW(0, type.lpszClassName, L"bare", WS_POPUP, CW_USEDEFAULT,
                                CW_USEDEFAULT, static_cast<int>(size.width),
                                static_cast<int>(size.height), nullptr, nullptr, instance, nullptr);
  for (const osv::editor::Control& control : layout.controls) {
    const osv::editor::PixelRect place = control.place.Pixels();
    CreateWindowExW(0, L"STATIC", osv::Wide(control.caption).c_str(), WS_CHILD | WS_VISIBLE,
                    static_cast<int>(place.left), static_cast<int>(place.top),
                    static_cast<int>(place.width), static_cast<int>(place.height), window, nullptr,
                    instance, nullptr);
  }
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
