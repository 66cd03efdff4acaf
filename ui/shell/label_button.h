// A label that acts as a button: it reports presses and releases with their button, and a click
// when the left button is pressed and released over it. The second press of a double-click
// clicks nothing, as a label's double-click raises one click only.
#pragma once

#include <QLabel>

namespace osv {

class LabelButton : public QLabel {
  Q_OBJECT

 public:
  explicit LabelButton(const QString& caption, QWidget* parent = nullptr);

 signals:
  // `button` is the one that changed; `buttons` all that are down after the press.
  void pressed(Qt::MouseButton button, Qt::MouseButtons buttons);
  void released(Qt::MouseButton button);
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool leftPressed_ = false;
};

}  // namespace osv
