// The editor program: the main window, on the folder or save file named by its one optional
// argument, else the save folder beside the program, else the folder opened last, else the
// player's own.
#include <QApplication>
#include <QStandardPaths>
#include <filesystem>
#include <optional>

#include "editor/recent_folders.h"
#include "savefile/save_folder.h"
#include "savefile/save_session.h"
#include "ui/main/frm_main.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/application.h"
#include "ui/shell/messages.h"
#include "ui/shell/outcome_view.h"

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
  const std::filesystem::path programDir = PathOf(QCoreApplication::applicationDirPath());
  const std::filesystem::path ownData =
      PathOf(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  osv::editor::RecentFolders recent(ownData / "recent-folders.txt");
  const osv::editor::Outcome gone = recent.LeaveOutGone();
  // A folder or save that can be used is where the window starts: then no other folder is
  // looked for, and none is made that is not used.
  std::optional<osv::SaveLocation> named;
  if (given) named = osv::LocateSaves(PathOf(arguments.at(1)));
  osv::SaveLocation start;
  if (named && named->problem.empty()) {
    start = *named;
  } else if (const auto known = osv::editor::StartFolder(programDir, recent); !known.empty()) {
    start.folder = known;
  } else {
    start = osv::StartSaveFolder(programDir, ownData);
  }
  osv::SaveRun saves;
  osv::frmMain window(messages, saves, start.folder);
  window.SetRecentFolders(&recent);
  messages.setParent(&window);
  window.show();
  if (!start.problem.empty()) {
    messages.Show(QString::fromStdString(start.problem), osv::MessageIcon::Critical,
                  osv::MessageButtons::Ok);
  }
  osv::ShowOutcome(messages, gone);
  if (given) window.ShowSaves(PathOf(arguments.at(1)));
  return app.exec();
}
