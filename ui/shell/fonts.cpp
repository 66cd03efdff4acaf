#include "ui/shell/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include "editor/window_layout.h"

namespace osv {
namespace {
const QString kSong = QString::fromUtf8(editor::kFontFamily.data(),
                                        static_cast<qsizetype>(editor::kFontFamily.size()));

// The family that the windows' fonts name: "宋体" until InstallFontSubstitutions has looked.
QString& NamedFamily() {
  static QString family = kSong;
  return family;
}
}  // namespace

void InstallFontSubstitutions() {
  QStringList substitutes;
  for (const std::string_view family : editor::kFontSubstitutes) {
    substitutes << QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
  }
  QFont::insertSubstitutions(kSong, substitutes);
  // A requested family that is not installed costs Qt a fontconfig fallback search for every
  // new style and script (milliseconds at start-up each); naming the installed font that the
  // substitutions lead to gives the same font without them.
  NamedFamily() = kSong;
  if (qGuiApp == nullptr) return;
  const QStringList installed = QFontDatabase::families();
  for (const QString& wanted : QStringList{kSong} + QFont::substitutes(kSong)) {
    for (const QString& family : installed) {
      if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
        NamedFamily() = family;
        return;
      }
    }
  }
}

QFont SongFont(double points, bool bold, bool underline) {
  QFont font(NamedFamily());
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

ApplicationFontScope::ApplicationFontScope(const QFont& font) : previous_(QApplication::font()) {
  QApplication::setFont(font);
}

ApplicationFontScope::~ApplicationFontScope() { QApplication::setFont(previous_); }

}  // namespace osv
