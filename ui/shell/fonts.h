// The windows' one typeface, "宋体", with Song/Ming-style fallbacks for systems that lack it.
#pragma once

#include <QFont>

namespace osv {

// Registers the fallbacks and settles which installed font stands for "宋体"; call once, after
// the application object and before the first window is built.
void InstallFontSubstitutions();

// "宋体" (or the installed font standing for it) at the given point size.
QFont SongFont(double points, bool bold = false, bool underline = false);

}  // namespace osv
