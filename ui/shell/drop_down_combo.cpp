#include "ui/shell/drop_down_combo.h"

#include <QAbstractItemView>
#include <algorithm>

namespace osv {

void DropDownCombo::showPopup() {
  // The container the list drops in bounds its height.
  if (reach_ > 0) view()->parentWidget()->setMaximumHeight(std::max(0, reach_ - height()));
  QComboBox::showPopup();
}

}  // namespace osv
