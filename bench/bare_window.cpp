// The yardstick for the editor's start: a plain Qt window of the editor's size with N plain
// child labels (N: the editor window's descendant widgets, counted at run time by the script),
// ending at its first painted frame as the editor's timing does.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

#include "bench/first_show.h"

int main(int argc, char** argv) {
  int children = 60;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') children = std::atoi(argv[i]);
  }
  QApplication app(argc, argv);
  osv::bench::QuitAfterFirstPaint::Install();
  QWidget window;
  window.setFixedSize(537, 297);
  constexpr int kColumns = 8;
  for (int k = 0; k < children; ++k) {
    auto* label = new QLabel(QStringLiteral("Label %1").arg(k), &window);
    label->setGeometry(8 + (k % kColumns) * 66, 8 + (k / kColumns) * 20, 62, 18);
  }
  window.setWindowTitle(QStringLiteral("bare"));
  window.show();
  return app.exec();
}
