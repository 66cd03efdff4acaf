// osvedit.exe's own start (win32/osvedit.cpp, compiled here with its entry renamed), ending at the
// first painted frame of its main window.
#include <windows.h>

#include "bench/win32/quit_after_first_paint.h"

// C linkage, as the system headers declare the entry it is renamed from.
extern "C" int WINAPI osvedit_wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line,
                                       int show);

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line, int show) {
  osv::bench::QuitAfterFirstPaint();
  return osvedit_wWinMain(instance, previous, line, show);
}
