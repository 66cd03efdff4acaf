#include "ui/shell/fonts.h"

#include <QStringList>

namespace osv {
namespace {
const QString kSong = QStringLiteral("宋体");
}

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(kSong, {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                     QStringLiteral("Noto Serif CJK SC"),
                                     QStringLiteral("WenQuanYi Zen Hei")});
}

QFont SongFont(double points, bool bold, bool underline) {
  QFont font(kSong);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

}  // namespace osv
