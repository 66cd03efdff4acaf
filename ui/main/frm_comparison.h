// What tells another save apart from the shown one, one difference a line. A view over the
// editor's Compare.
#pragma once

#include "editor/safety_net.h"
#include "ui/main/skinned_dialog.h"

namespace osv {

class FrmComparison : public SkinnedDialog {
  Q_OBJECT

 public:
  FrmComparison(const editor::Comparison& comparison, QWidget* parent);

  QPlainTextEdit* txtChanges;
  LabelButton* lbClose;
};

}  // namespace osv
