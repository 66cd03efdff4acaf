// The editor program: the main window, on the save folder beside the program.
#include <QApplication>
#include <filesystem>

#include "savefile/save_session.h"
#include "ui/main/frm_main.h"
#include "ui/shell/fonts.h"
#include "ui/shell/messages.h"
#include "ui/shell/skin_resources.h"
#include "ui/shell/window_shell.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(osv::CreateShellStyle());
  osv::InitSkinResources();
  osv::InstallFontSubstitutions();
  osv::QtMessages messages;
  const std::filesystem::path programDir(QCoreApplication::applicationDirPath().toStdU16String());
  osv::SaveRun saves;
  osv::frmMain window(messages, saves, programDir);
  messages.setParent(&window);
  window.show();
  return app.exec();
}
