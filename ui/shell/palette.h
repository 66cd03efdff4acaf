// How both windows colour their controls: through the widget's palette, never a style sheet, so
// that the shell's style and the fonts stay in charge of everything else.
#pragma once

class QColor;
class QWidget;

namespace osv {

// The colour of a label's caption (a label paints no background, so it stays transparent).
void SetTextColour(QWidget& widget, const QColor& colour);
// The background of a box, a list or a combo.
void SetFieldColour(QWidget& widget, const QColor& colour);

}  // namespace osv
