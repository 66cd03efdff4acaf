/*
 * Shows a comparison's lines in one text box under its heading; the text is copied on
 * construction, so the comparison need not outlive it.
 */
#include "ui/main/frm_comparison.h"

#include <QPlainTextEdit>

#include "editor/texts.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"

namespace osv {

FrmComparison::FrmComparison(const editor::Comparison& comparison, QWidget* parent)
    : SkinnedDialog(ToQString(text::kComparisonTitle), ToQString(comparison.heading), parent) {
  setObjectName(QStringLiteral("frmComparison"));
  constexpr int kRowsShown = 24;
  txtChanges = AddText();
  QString text;
  for (const std::string& line : comparison.lines) text += ToQString(line) + '\n';
  txtChanges->setPlainText(text.trimmed());
  lbClose = AddButton(ToQString(text::kShut));
  connect(lbClose, &LabelButton::clicked, this, &QDialog::accept);
  // Comes after setPlainText because the box is fitted to the text it holds.
  FitToContents(*txtChanges, kRowsShown);
  adjustSize();
}

}  // namespace osv
