/*
 * Makes three settings that hold for the whole application; QApplication takes ownership of the
 * style.
 */
#include "ui/shell/application.h"

#include <QApplication>

#include "ui/shell/fonts.h"
#include "ui/shell/standard_texts.h"
#include "ui/shell/window_shell.h"

namespace osv {

void SetUpApplication() {
  QApplication::setStyle(CreateShellStyle());
  InstallFontSubstitutions();
  InstallChineseStandardTexts();
}

}  // namespace osv
