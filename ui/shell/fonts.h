// The windows' one typeface, "宋体", with Song/Ming-style fallbacks for systems that lack it.
#pragma once

#include <QFont>

namespace osv {

// Registers the fallbacks and settles which installed font stands for "宋体"; call once, after
// the application object and before the first window is built.
void InstallFontSubstitutions();

// "宋体" (or the installed font standing for it) at the given point size.
QFont SongFont(double points, bool bold = false, bool underline = false);

// Makes `font` the application font while it lives, then puts the previous one back. Qt lays out
// a new text box's empty text in the application font before the box takes its window's; a
// window that builds its boxes inside one holding its own font spares the application font's
// engine at start-up. Putting the font back fixes it: a later change of the desktop's font no
// longer reaches it.
class ApplicationFontScope {
 public:
  explicit ApplicationFontScope(const QFont& font);
  ~ApplicationFontScope();
  ApplicationFontScope(const ApplicationFontScope&) = delete;
  ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

 private:
  QFont previous_;
};

}  // namespace osv
