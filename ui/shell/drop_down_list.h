// A drop-down list as a player expects it: only a click or the keyboard changes its choice (the
// wheel over it does nothing unless it has the focus), its field has exactly the palette's button
// colour and shows its whole text, narrowed when the field is short (elided only past what stays
// readable), and the list it drops is as wide as its widest entry and tall enough for every glyph
// of an entry. The list can be lengthened (the shell's SizeCombo).
#pragma once

#include <QComboBox>

namespace osv {

class DropDownList : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // Field and dropped list together reach at most this far down from the field's top; 0: the
  // toolkit's own length.
  void setReach(int pixels) { reach_ = pixels; }

  void showPopup() override;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int reach_ = 0;
};

// The font that fits `text` into `width` pixels: `font` itself when the text fits, otherwise
// `font` narrowed as far as needed, down to a floor at which it still reads like its neighbours;
// a text that does not fit even then is for the field to elide.
QFont NarrowedToFit(const QFont& font, const QString& text, int width);

}  // namespace osv
