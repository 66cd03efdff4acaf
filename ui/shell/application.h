// What every program that shows the windows sets up once, after making its QApplication: the
// shell's style, the font substitutions for "宋体" and the Chinese texts of Qt's own buttons and
// menus. The editor, the window tests and the window benchmarks all call it, so that they show
// the same windows.
#pragma once

namespace osv {

void SetUpApplication();

}  // namespace osv
