// Performs the editor's three file steps through the main window itself (offscreen), so that
// strace sees exactly the window's accesses: choose a save, show a character, save. Each step
// starts with a marker line written to standard error, which the trace shows in sequence.
//   osv_syscall_driver PROGRAM_DIR   (PROGRAM_DIR/save/ holds exactly one save)
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdio>
#include <filesystem>

#include "testsupport/recording_messages.h"
#include "ui/main/frm_main.h"
#include "ui/shell/application.h"
#include "ui/shell/label_button.h"

#include <unistd.h>

namespace {

void Mark(const char* step) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "== step %s\n", step);
  if (::write(2, line, static_cast<std::size_t>(length)) < 0) std::perror("write");
}

void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM_DIR\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  osv::SetUpApplication();
  osv::test::RecordingMessages messages;
  osv::SaveRun saves;
  osv::frmMain window(messages, saves, std::filesystem::path(argv[1]) / "save");
  window.show();
  QCoreApplication::processEvents();
  if (window.cbSavedFiles->count() != 1) {
    std::fprintf(stderr, "expected one save in %s/save\n", argv[1]);
    return 2;
  }

  Mark("choose");
  Choose(window.cbSavedFiles, 0);
  QCoreApplication::processEvents();

  Mark("show");
  Choose(window.cbmyMan, 0);
  QCoreApplication::processEvents();

  window.txtMoney->setText(QStringLiteral("54321"));  // an edit, so that the save changes a field
  Mark("save");
  emit window.lbSave->clicked();
  QCoreApplication::processEvents();

  Mark("end");
  const bool saved = messages.shown.size() == 1 && messages.last() == QStringLiteral("保存完成");
  if (!saved) {
    std::fprintf(stderr, "the window said: %s (%d messages)\n", qPrintable(messages.last()),
                 static_cast<int>(messages.shown.size()));
  }
  return saved ? 0 : 1;
}
