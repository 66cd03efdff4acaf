// The application-wide set-up that ui/osvedit.cpp does before it builds the main window; the
// in-process benchmarks and the system-call driver need the same for the same window.
#pragma once

#include <QApplication>

#include "ui/shell/fonts.h"
#include "ui/shell/window_shell.h"

namespace osv::bench {

inline void SetUpLikeTheEditor() {
  QApplication::setStyle(CreateShellStyle());
  InstallFontSubstitutions();
}

}  // namespace osv::bench
