// How much of a combo's dropped list a user sees, and the mouse wheel as a user turns it.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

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

// Pixels a row of the dropped list needs to show the entry's text without eliding it: the text
// and the margin a list row keeps on either side of it.
inline int WholeEntryWidth(QComboBox& combo, const QString& text) {
  QAbstractItemView* view = combo.view();
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return QFontMetrics(view->font()).horizontalAdvance(text) + 2 * margin;
}

// The widest entry's text, as the dropped list's font measures it.
inline QString WidestEntry(QComboBox& combo) {
  const QFontMetrics metrics(combo.view()->font());
  QString widest;
  for (int row = 0; row < combo.count(); ++row) {
    if (metrics.horizontalAdvance(combo.itemText(row)) > metrics.horizontalAdvance(widest)) {
      widest = combo.itemText(row);
    }
  }
  return widest;
}

// Width the dropped list gives its rows while it is open.
inline int DroppedRowWidth(QComboBox& combo) {
  combo.showPopup();
  const int width = combo.view()->viewport()->width();
  combo.hidePopup();
  return width;
}

// Turns the mouse wheel over the middle of the widget by whole notches (negative: towards the
// player, down a list), through the application as a real wheel's events go.
inline void TurnWheel(QWidget& widget, int notches) {
  const QPointF at = QRectF(widget.rect()).center();
  QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &wheel);
}

}  // namespace osv::test
