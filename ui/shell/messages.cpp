#include "ui/shell/messages.h"

#include <QMessageBox>

#include "ui/shell/app_settings.h"

namespace osv {

QString AppTitle() { return QString::fromUtf8(settings::kAppTitle); }

MessageAnswer QtMessages::Show(const QString& text, MessageIcon icon, MessageButtons buttons) {
  // Texts break lines with a bare carriage return, which Qt does not render as a break.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                  AppTitle(), shown,
                  buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                      : QMessageBox::Ok,
                  parent_);
  return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

}  // namespace osv
