// The editor program: the main window, on the save folder beside the program or the player's own,
// or on the folder or save file named by its one optional argument.
#include <QApplication>
#include <QStandardPaths>
#include <filesystem>

#include "savefile/save_folder.h"
#include "savefile/save_session.h"
#include "ui/main/frm_main.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/application.h"
#include "ui/shell/messages.h"

namespace {

std::filesystem::path PathOf(const QString& text) { return text.toStdU16String(); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The names behind the player's data folder (~/.local/share/osvedit) and the desktop entry.
  QApplication::setApplicationName(QStringLiteral("osvedit"));
  QApplication::setDesktopFileName(QString::fromUtf8(osv::settings::kAppId));
  osv::SetUpApplication();
  osv::QtMessages messages;
  const osv::SaveLocation start = osv::StartSaveFolder(
      PathOf(QCoreApplication::applicationDirPath()),
      PathOf(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
  osv::SaveRun saves;
  osv::frmMain window(messages, saves, start.folder);
  messages.setParent(&window);
  window.show();
  if (!start.problem.empty()) {
    messages.Show(QString::fromStdString(start.problem), osv::MessageIcon::Critical,
                  osv::MessageButtons::Ok);
  }
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1) window.ShowSaves(PathOf(arguments.at(1)));
  return app.exec();
}
