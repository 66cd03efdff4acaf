// A drop-down list combo whose dropped list can be lengthened (the shell's SizeCombo).
#pragma once

#include <QComboBox>

namespace osv {

// Qt builds a combo's dropped list when something first asks for it, and building it is a good
// part of a window's start-up; so the reach is handed to the list as it drops, and a combo that
// is never opened never builds one.
class DropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // Field and dropped list together reach at most this far down from the combo's top; 0: the
  // toolkit's own length.
  void setReach(int pixels) { reach_ = pixels; }

  void showPopup() override;

 private:
  int reach_ = 0;
};

}  // namespace osv
