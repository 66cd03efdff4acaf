#include "ui/shell/messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/shell/app_settings.h"

namespace osv {
namespace {

// Room beside a title for what a window manager puts in the title bar: the icon and the
// minimise, maximise and close buttons.
constexpr int kTitleBarControls = 120;

// The window the box belongs to: the one showing, which is the modal window when one runs
// (the main window is hidden behind the item editor).
QWidget* Owner(QWidget* fallback) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr ? modal : fallback;
}

}  // namespace

QString AppTitle() { return QString::fromUtf8(settings::kAppTitle); }

int MessageBoxMinimumWidth(const QString& title) {
  // The window manager's own title font is unknown here; title bars mostly draw in bold.
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

MessageAnswer QtMessages::Show(const QString& text, MessageIcon icon, MessageButtons buttons) {
  // Texts break lines with a bare carriage return, which Qt does not render as a break.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  const QMessageBox::Icon shownIcon = icon == MessageIcon::Critical  ? QMessageBox::Critical
                                      : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                     : QMessageBox::Information;
  QMessageBox box(shownIcon, AppTitle(), shown,
                  buttons == MessageButtons::Ok ? QMessageBox::Ok
                                                : QMessageBox::Ok | QMessageBox::Cancel,
                  Owner(parent_));
  if (buttons == MessageButtons::OkCancelDefaultCancel) {
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  // A box sizes itself to its text alone, and the window manager then cuts a longer title.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(MessageBoxMinimumWidth(box.windowTitle()), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

}  // namespace osv
