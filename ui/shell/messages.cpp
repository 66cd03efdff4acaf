#include "ui/shell/messages.h"

#include <QMessageBox>

#include "ui/shell/app_settings.h"

namespace osv {

QString AppTitle() { return QString::fromUtf8(settings::kAppTitle); }

MessageAnswer QtMessages::Show(const QString& text, MessageIcon icon, MessageButtons buttons) {
  QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                  AppTitle(), text,
                  buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                      : QMessageBox::Ok,
                  parent_);
  return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

}  // namespace osv
