// Chinese for the texts Qt itself puts on screen (message box buttons, the context menus of text
// boxes and scroll bars), built in so that they read the same on every machine, whatever
// translations it has installed.
#pragma once

#include <QString>

namespace osv {

// Installs the Chinese texts for the whole application; call once, after the application object.
void InstallChineseStandardTexts();

// The Chinese for one of Qt's texts, by its translation context and English source; empty when
// there is none.
QString ChineseStandardText(const char* context, const char* sourceText);

}  // namespace osv
