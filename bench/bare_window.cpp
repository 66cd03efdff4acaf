// The yardsticks for the editor's start: a plain Qt window of the editor's size with N child
// labels (N: the editor window's descendant widgets, counted at run time by the script), ending at
// its first painted frame as the editor's timing does. With "--texts FILE" it is the editor's
// floor: the first labels show the editor's label texts in the editor's fonts, as listed by
// "osvedit_first_show --list-texts"; without, plain labels, for comparison.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "bench/first_show.h"

int main(int argc, char** argv) {
  int children = 60;
  const char* textsFile = nullptr;
  argc = osv::bench::QuitAfterFirstPaint::TakeOptions(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--texts") == 0 && i + 1 < argc) {
      textsFile = argv[++i];
    } else if (argv[i][0] != '-') {
      children = std::atoi(argv[i]);
    }
  }
  QApplication app(argc, argv);
  osv::bench::QuitAfterFirstPaint::Install();
  QList<QPair<QFont, QString>> texts;
  if (textsFile != nullptr) {
    QFile file(QString::fromLocal8Bit(textsFile));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine()).chopped(1);
      const qsizetype tab = line.indexOf(QChar('\t'));
      QFont font;
      if (tab < 0 || !font.fromString(line.left(tab))) return 2;
      texts.append({font, line.mid(tab + 1)});
    }
  }
  QWidget window;
  window.setFixedSize(537, 297);
  constexpr int kColumns = 8;
  for (int k = 0; k < children; ++k) {
    auto* label = new QLabel(QStringLiteral("Label %1").arg(k), &window);
    if (k < texts.size()) {
      label->setFont(texts[k].first);
      label->setText(texts[k].second);
    }
    label->setGeometry(8 + (k % kColumns) * 66, 8 + (k / kColumns) * 20, 62, 18);
  }
  window.setWindowTitle(QStringLiteral("bare"));
  window.show();
  return app.exec();
}
