// The editor program: the main window, on the save folder beside the program or the player's own,
// or on the folder or save file named by its one optional argument.
#include <QApplication>
#include <QStandardPaths>
#include <filesystem>
#include <optional>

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
  const QStringList arguments = QCoreApplication::arguments();
  const bool given = arguments.size() > 1;
  // A folder or save that can be used is where the window starts: then no other folder is
  // looked for, and none is made that is not used.
  std::optional<osv::SaveLocation> named;
  if (given) named = osv::LocateSaves(PathOf(arguments.at(1)));
  const osv::SaveLocation start =
      named && named->problem.empty()
          ? *named
          : osv::StartSaveFolder(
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
  if (given) window.ShowSaves(PathOf(arguments.at(1)));
  return app.exec();
}
