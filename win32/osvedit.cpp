// The editor program for Windows: the main window.
#include <windows.h>

#include <commctrl.h>

#include "win32/frm_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  osv::FrmMain window;
  ShowWindow(window.handle(), show);
  UpdateWindow(window.handle());
  return osv::SkinnedWindow::RunMessageLoop();
}
