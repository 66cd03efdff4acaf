// A list that treats an entry selected with the keyboard as clicked, the way the platform's list
// boxes raise their click for the arrow keys.
#pragma once

#include <QListWidget>

namespace osv {

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace osv
