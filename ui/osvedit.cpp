// The editor program: the main window, on the save folder beside the program.
#include <QApplication>
#include <filesystem>

#include "savefile/save_session.h"
#include "ui/main/frm_main.h"
#include "ui/shell/application.h"
#include "ui/shell/messages.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  osv::SetUpApplication();
  osv::QtMessages messages;
  const std::filesystem::path programDir(QCoreApplication::applicationDirPath().toStdU16String());
  osv::SaveRun saves;
  osv::frmMain window(messages, saves, programDir);
  messages.setParent(&window);
  window.show();
  return app.exec();
}
