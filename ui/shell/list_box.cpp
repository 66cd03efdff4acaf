/*
 * Lets QListWidget handle the key first, then emits itemClicked if the current entry changed and
 * is selected.
 */
#include "ui/shell/list_box.h"

namespace osv {

void ListBox::keyPressEvent(QKeyEvent* event) {
  const QListWidgetItem* before = currentItem();
  QListWidget::keyPressEvent(event);
  QListWidgetItem* after = currentItem();
  if (after != nullptr && after != before && after->isSelected()) emit itemClicked(after);
}

}  // namespace osv
