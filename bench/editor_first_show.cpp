// The editor's own main (ui/osvedit.cpp, compiled here as osvedit_main), ending at the first
// painted frame of its window: the hook is installed from inside QApplication's constructor, so
// the editor's start runs unchanged.
#include <QCoreApplication>

#include "bench/first_show.h"

int osvedit_main(int argc, char** argv);

namespace {
void InstallQuitHook() { osv::bench::QuitAfterFirstPaint::Install(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(InstallQuitHook)

int main(int argc, char** argv) {
  return osvedit_main(osv::bench::QuitAfterFirstPaint::TakeOptions(argc, argv), argv);
}
