// How much of a combo's dropped list a user sees.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>

namespace osv::test {

// Entries the combo's dropped list shows whole at once (rows may be wider than the list).
inline int VisibleEntries(QComboBox& combo) {
  combo.showPopup();
  QAbstractItemView* view = combo.view();
  const QRect viewport = view->viewport()->rect();
  int visible = 0;
  for (int row = 0; row < combo.count(); ++row) {
    const QRect entry = view->visualRect(combo.model()->index(row, 0));
    if (entry.isValid() && entry.top() >= viewport.top() && entry.bottom() <= viewport.bottom()) {
      ++visible;
    }
  }
  combo.hidePopup();
  return visible;
}

}  // namespace osv::test
